/*
 * Records what a client reports through the NetworkHandler callbacks and hands it back to the
 * test's thread. NetEvent and NetData append under _lock, and the readers return copies taken
 * under the same lock, so a test can go on using a result while a worker adds more.
 */
#include "SocketTestSupport.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "PumpUntil.h"
#include "net/Packet.h"

namespace sockettest {

void RecordingHandler::NetEvent(int, EventCode code) {
    std::lock_guard<std::mutex> guard(_lock);
    _events.push_back(code);
}

int RecordingHandler::NetData(int, char* data, int length) {
    std::lock_guard<std::mutex> guard(_lock);
    _offered.push_back(length);
    // The result goes back to the caller as it is. Only a positive size is a whole frame, and just
    // that many bytes are kept, since the buffer may already hold the start of the next one.
    int size = Packet::isPacket(data, length);
    if (size > 0) _frames.emplace_back(data, static_cast<size_t>(size));
    return size;
}

std::vector<int> RecordingHandler::events() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _events;
}

std::vector<std::string> RecordingHandler::frames() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _frames;
}

std::vector<int> RecordingHandler::offered() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _offered;
}

bool RecordingHandler::sawEvent(int code) const {
    std::lock_guard<std::mutex> guard(_lock);
    return std::find(_events.begin(), _events.end(), code) != _events.end();
}

bool waitFor(const std::function<bool()>& done) { return brktest::pumpUntil(done); }

std::string frameBytes(uint16_t type, const std::string& json, uint8_t flag, const std::string& key) {
    devserver::Frame frame;
    frame.type = type;
    frame.flag = flag;
    frame.payload = json;
    return devserver::encodeFrame(frame, key);
}

}  // namespace sockettest
