// One worker thread driving a curl multi handle: transfers start from any thread and report on the worker thread.
// Shared by HttpClient and Downloader, which turn the reports into main-thread callbacks.
// start and cancel are thread-safe; the destructor aborts what is in flight (no reports) and joins the thread.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "eng/net/HttpLimits.h"

namespace eng {

struct TransferOrder {
    std::string url;
    bool post = false;
    std::vector<std::string> headers;
    std::string body;
    HttpLimits limits;
    // Empty: the body is kept in memory (up to maxBodyBytes); otherwise stored there atomically (up to maxFileBytes).
    std::string filePath;
    // Answers outside 2xx end as failures (and nothing is stored).
    bool requireSuccessStatus = false;
};

struct TransferResult {
    bool succeeded = false;
    long responseCode = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error;
};

class CurlWorker {
public:
    // Both run on the worker thread.
    using Done = std::function<void(uint64_t id, TransferResult&& result)>;
    using Progress = std::function<void(uint64_t id, int64_t received, int64_t expected)>;

    CurlWorker();
    ~CurlWorker();
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    // Returns the transfer's id; done runs exactly once unless the transfer is cancelled or the worker stops.
    uint64_t start(TransferOrder order, Done done, Progress progress = Progress());
    void cancel(uint64_t id);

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
