/*
 * Sends HTTP requests through a transfer worker and calls each request's callback from the main
 * thread queue. The map of requests in flight links the worker's ids to the requests and keeps
 * them alive. A completion has to find its id there before it may call back, so removing the entry
 * is enough to silence a request.
 */
#include "eng/net/HttpClient.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "eng/base/MainThreadQueue.h"
#include "eng/net/HttpRequest.h"
#include "eng/net/HttpResponse.h"
#include "net/TransferWorker.h"

namespace eng {

// Outlives the client for as long as queued completions point at it; they do nothing once it has gone.
struct HttpClient::State {
    HttpClient* client = nullptr;
    mutable std::mutex lock;
    std::unordered_map<uint64_t, RefPtr<HttpRequest>> inFlight;

    static void complete(const std::weak_ptr<State>& weak, uint64_t id, TransferResult& result) {
        std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        // Takes over the reference from the map: without it the erase could free the request, and
        // the callback used below with it.
        RefPtr<HttpRequest> request;
        HttpClient* client = nullptr;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            auto it = state->inFlight.find(id);
            if (it == state->inFlight.end()) return;
            request = it->second;
            client = state->client;
            state->inFlight.erase(it);
        }
        const HttpRequest::Callback& callback = request->getResponseCallback();
        if (!client || !callback) return;
        auto* response = new HttpResponse(request.get());
        response->setSucceed(result.succeeded)
            ->setResponseCode(result.responseCode)
            ->setResponseData(std::move(result.body))
            ->setResponseHeaders(std::move(result.headers))
            ->setErrorBuffer(std::move(result.error));
        // The lock is released by now, so a callback can send or cancel requests.
        callback(client, response);
        // Drops the reference made by new; a callback that wants the response for longer must
        // retain it.
        response->release();
    }
};

HttpClient* HttpClient::getInstance() {
    static HttpClient client;
    return &client;
}

HttpClient::HttpClient(const HttpLimits& limits) : _limits(limits), _state(std::make_shared<State>()) {
    // Made first so that it is destroyed after this client, whose worker may still push into it.
    MainThreadQueue::getInstance();
    _state->client = this;
    _worker = TransferWorker::create();
}

HttpClient::~HttpClient() {
    // The worker goes first and without the lock held, since send takes the worker's own lock
    // while holding this one. With the worker ended, nothing adds completions, and those already
    // queued find no client.
    _worker.reset();
    std::lock_guard<std::mutex> guard(_state->lock);
    _state->client = nullptr;
    _state->inFlight.clear();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    TransferOrder order;
    order.url = request->getUrl();
    order.post = request->getRequestType() == HttpRequest::Type::POST;
    order.headers = request->getHeaders();
    if (order.post) order.body = request->getRequestData();
    order.limits = _limits;

    std::weak_ptr<State> weak = _state;
    // Held across start so that the entry exists before any completion can look for it.
    std::lock_guard<std::mutex> guard(_state->lock);
    uint64_t id = _worker->start(std::move(order), [weak](uint64_t id, TransferResult&& result) {
        MainThreadQueue::getInstance()->push(
            [weak, id, result = std::move(result)]() mutable { State::complete(weak, id, result); });
    });
    // The request is held until it completes or is cancelled, so the caller may release its own
    // reference after send.
    _state->inFlight.emplace(id, RefPtr<HttpRequest>(request));
}

// A request sent several times has one entry for each send, and all of them are cancelled. Its
// callback will not run, even if a completion already waits in the queue, because that completion
// no longer finds its id.
void HttpClient::cancel(HttpRequest* request) {
    std::vector<uint64_t> ids;
    {
        std::lock_guard<std::mutex> guard(_state->lock);
        for (auto it = _state->inFlight.begin(); it != _state->inFlight.end();) {
            if (it->second.get() == request) {
                ids.push_back(it->first);
                it = _state->inFlight.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Done after the lock is released; the worker then stops the transfers to save the traffic.
    for (uint64_t id : ids) _worker->cancel(id);
}

size_t HttpClient::getPendingCount() const {
    std::lock_guard<std::mutex> guard(_state->lock);
    return _state->inFlight.size();
}

}  // namespace eng
