// What HttpClient and Downloader hand their transfers to: libcurl on its worker thread on the desktop, the
// browser's fetch in the web build. Both follow the same orders, limits and outcomes, and report on a thread
// of their own choosing (never inside start). start and cancel are thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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

class TransferWorker {
public:
    using Done = std::function<void(uint64_t id, TransferResult&& result)>;
    using Progress = std::function<void(uint64_t id, int64_t received, int64_t expected)>;

    // The platform's worker.
    static std::unique_ptr<TransferWorker> create();
    // Aborts what is in flight, without reports.
    virtual ~TransferWorker() = default;

    // Returns the transfer's id; done runs exactly once unless the transfer is cancelled or the worker stops.
    virtual uint64_t start(TransferOrder order, Done done, Progress progress = Progress()) = 0;
    virtual void cancel(uint64_t id) = 0;
};

}  // namespace eng
