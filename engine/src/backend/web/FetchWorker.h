// The browser's transfer worker: each transfer is one fetch on the page's main thread, read as a stream so that
// the size caps, the total time-out and the low-speed abort of HttpLimits hold as they do for libcurl. Bodies
// are kept or written here (files atomically, into the virtual file system). start and cancel may come from any
// thread; the page's callbacks and the reports run on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "net/TransferWorker.h"

namespace eng {

class FetchWorker : public TransferWorker {
public:
    FetchWorker() = default;
    ~FetchWorker() override;
    FetchWorker(const FetchWorker&) = delete;
    FetchWorker& operator=(const FetchWorker&) = delete;

    uint64_t start(TransferOrder order, Done done, Progress progress = Progress()) override;
    void cancel(uint64_t id) override;

    // What the page's script reports, on the main thread. False tells it to stop reading: the transfer has
    // already failed (too large, refused status, a write that failed) or is no longer wanted.
    static bool onHeaders(uint64_t id, int status, const char* headerLines, double expectedLength);
    static bool onChunk(uint64_t id, const char* data, size_t length);
    // error: the page's reason for a failed fetch, or null when the body arrived whole (or was refused above).
    static void onEnd(uint64_t id, const char* error);

    // One fetch in flight.
    struct Transfer;

private:
    // The live transfer of that id, or null once it has ended or was cancelled.
    static std::shared_ptr<Transfer> find(uint64_t id);
    static void begin(uint64_t id);
    // Forgets the transfer; true when it was still live.
    bool forget(uint64_t id);

    std::mutex _lock;
    std::unordered_map<uint64_t, std::shared_ptr<Transfer>> _transfers;
};

}  // namespace eng
