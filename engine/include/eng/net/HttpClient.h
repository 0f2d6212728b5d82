// HTTP client over the platform's transfer worker (libcurl on a worker thread, or the browser's fetch): completions
// come back on the main thread through MainThreadQueue, one callback per sent request unless it was cancelled first.
// No retries.
// send, cancel and the destructor belong to the main thread (requests are Ref objects); the worker never touches them.
#pragma once

#include <cstdint>
#include <memory>

#include "eng/net/HttpLimits.h"

namespace eng {

class TransferWorker;
class HttpRequest;

class HttpClient {
public:
    // The client the game uses, with the default limits; lives until the process ends.
    static HttpClient* getInstance();

    explicit HttpClient(const HttpLimits& limits = HttpLimits());
    // Stops the worker; transfers still in flight end without a callback.
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpLimits& getLimits() const { return _limits; }

    // Starts the transfer at once; the request is retained until its callback has run or it is cancelled.
    void send(HttpRequest* request);
    // Forgets every transfer of this request: no callback will reach its owner. Unknown requests are ignored.
    void cancel(HttpRequest* request);
    // Requests sent and neither completed nor cancelled.
    size_t getPendingCount() const;

private:
    struct State;
    HttpLimits _limits;
    std::shared_ptr<State> _state;
    std::unique_ptr<TransferWorker> _worker;
};

}  // namespace eng
