// Helpers for the socket tests: a handler that records what a client reports, frames built by the
// development server's own codec, and bounded waits for what the worker threads do.
// The handler is called on client workers and read on the test's thread under its lock.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Frame.h"
#include "net/NetworkHandler.h"

namespace sockettest {

class RecordingHandler : public NetworkHandler {
public:
    void NetEvent(int connectionId, EventCode code) override;
    // Takes whole frames, waits for more otherwise, and refuses a negative length.
    int NetData(int connectionId, char* data, int length) override;

    std::vector<int> events() const;
    std::vector<std::string> frames() const;
    // The byte counts each NetData call was offered.
    std::vector<int> offered() const;
    bool sawEvent(int code) const;

private:
    mutable std::mutex _lock;
    std::vector<int> _events;
    std::vector<std::string> _frames;
    std::vector<int> _offered;
};

// Polls until done() comes true (true) or the generous wall-time bound passes (false).
bool waitFor(const std::function<bool()>& done);

// A plain frame with this type and JSON payload.
std::string frameBytes(uint16_t type, const std::string& json, uint8_t flag = 0, const std::string& key = "");

}  // namespace sockettest
