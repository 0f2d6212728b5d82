// The desktop's transfer worker: one thread driving a curl multi handle; transfers start from any thread and
// report on the worker thread. start and cancel are thread-safe; the destructor aborts what is in flight (no
// reports) and joins the thread.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "net/TransferWorker.h"

namespace eng {

class CurlWorker : public TransferWorker {
public:
    // Done and Progress run on the worker thread.
    CurlWorker();
    ~CurlWorker() override;
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    uint64_t start(TransferOrder order, Done done, Progress progress = Progress()) override;
    void cancel(uint64_t id) override;

private:
    struct Transfer;
    void run();

    std::mutex _lock;
    bool _stopping = false;
    uint64_t _nextId = 1;
    std::vector<Transfer*> _incoming;
    std::vector<uint64_t> _cancelled;
    CURLM* _multi = nullptr;
    std::thread _thread;
};

}  // namespace eng
