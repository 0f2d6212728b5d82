/*
 * Runs transfers as browser fetches: start stores a Transfer under its id and queues begin, which
 * checks the address, opens any target file and hands the request to fetch.js. The script then
 * reports headers, chunks and the end by id, and each report looks the id up, so a late one for a
 * cancelled transfer finds nothing. The worker's own map and the shared registry hold the same
 * transfers. Whoever erases the id from the worker's map settles the transfer, so done runs at
 * most once, and not at all when cancel comes first.
 */
#include "backend/web/FetchWorker.h"

#include <emscripten.h>
#include <emscripten/threading.h>
#include <strings.h>

#include <atomic>

#include "eng/base/MainThreadQueue.h"
#include "net/AtomicFile.h"

extern "C" {
// From fetch.js.
void brk_fetch_start(double id, int post, const char* url, const char* headerLines, const char* body, size_t bodyLength,
                     double totalSeconds, double lowSpeedBytes, double lowSpeedSeconds);
void brk_fetch_abort(double id);
}

namespace eng {

namespace {

// Shared by all workers, so ids stay unique in the common registry.
std::atomic<uint64_t> nextId{1};

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

bool isWebAddress(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

// Runs fn at once on the main thread; from another thread fn is queued, so it must not depend on
// the caller's locals or on the worker still existing.
void onMainThread(std::function<void()> fn) {
    if (emscripten_is_main_runtime_thread())
        fn();
    else
        MainThreadQueue::getInstance()->push(std::move(fn));
}

}  // namespace

struct FetchWorker::Transfer {
    uint64_t id = 0;
    FetchWorker* owner = nullptr;
    TransferOrder order;
    Done done;
    Progress progress;
    AtomicFile file;
    TransferResult result;
    size_t received = 0;
    int64_t expected = 0;
    bool refused = false;

    // A transfer with a file path is held to the file limit, one kept in memory to the body limit.
    size_t cap() const { return order.filePath.empty() ? order.limits.maxBodyBytes : order.limits.maxFileBytes; }

    void overCap() {
        refused = true;
        result.error = "response body larger than " + std::to_string(cap()) + " bytes";
    }

    bool headers(int status, const std::string& lines, double expectedLength) {
        result.responseCode = status;
        size_t start = 0;
        // A last line without a newline is still read, and a line without a colon is skipped. Only
        // the first colon splits, so "X: a:b\r" gives "X" and "a:b".
        while (start < lines.size()) {
            size_t end = lines.find('\n', start);
            if (end == std::string::npos) end = lines.size();
            std::string line = lines.substr(start, end - start);
            size_t colon = line.find(':');
            if (colon != std::string::npos)
                result.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
            start = end + 1;
        }
        if (order.requireSuccessStatus && (status < 200 || status >= 300)) {
            refused = true;
            result.error = "HTTP status " + std::to_string(status);
            return false;
        }
        // Refusing on the announced length saves reading a body that is bound to fail, and bounds
        // the value before the cast below.
        if (expectedLength > double(cap())) {
            overCap();
            return false;
        }
        expected = expectedLength > 0 ? int64_t(expectedLength) : 0;
        return true;
    }

    bool chunk(const char* data, size_t length) {
        // received never passes cap(), so the subtraction cannot wrap. With a cap of 100 and 90
        // received, 10 more bytes fit and 11 are refused.
        if (length > cap() - received) {
            overCap();
            return false;
        }
        if (order.filePath.empty()) {
            result.body.append(data, length);
        } else if (!file.write(data, length)) {
            refused = true;
            result.error = "cannot write \"" + order.filePath + "\"";
            return false;
        }
        received += length;
        if (progress) progress(id, int64_t(received), expected);
        return true;
    }

    // A refusal keeps its own error, whatever the script passes here, and counts as a failure even
    // when error is null.
    void end(const char* error) {
        result.succeeded = !refused && !error;
        if (error && !refused) result.error = error;
        if (!order.filePath.empty()) {
            // commit can still fail, which turns the success into a failure and so clears the body
            // below.
            if (result.succeeded)
                result.succeeded = file.commit(result.error);
            else
                file.discard();
        }
        if (!result.succeeded) result.body.clear();
        done(id, std::move(result));
    }
};

namespace {

// Every live transfer of every worker, by id: the page reports by id only.
std::mutex registryLock;
// Built on first use; callers must hold registryLock.
std::unordered_map<uint64_t, std::shared_ptr<FetchWorker::Transfer>>& registry() {
    static std::unordered_map<uint64_t, std::shared_ptr<FetchWorker::Transfer>> transfers;
    return transfers;
}

}  // namespace

std::unique_ptr<TransferWorker> TransferWorker::create() { return std::make_unique<FetchWorker>(); }

// Live transfers are dropped without calling done. The queued aborts capture just the id, since
// the worker is gone by the time they run.
FetchWorker::~FetchWorker() {
    std::lock_guard<std::mutex> guard(_lock);
    std::lock_guard<std::mutex> registryGuard(registryLock);
    for (auto& entry : _transfers) {
        uint64_t id = entry.first;
        registry().erase(id);
        onMainThread([id] { brk_fetch_abort(double(id)); });
    }
}

uint64_t FetchWorker::start(TransferOrder order, Done done, Progress progress) {
    auto t = std::make_shared<Transfer>();
    t->id = nextId++;
    t->owner = this;
    t->order = std::move(order);
    t->done = std::move(done);
    t->progress = std::move(progress);
    uint64_t id = t->id;
    {
        // Both maps are filled before begin is queued, because begin finds the transfer through
        // the registry.
        std::lock_guard<std::mutex> guard(_lock);
        _transfers.emplace(id, t);
    }
    {
        std::lock_guard<std::mutex> guard(registryLock);
        registry().emplace(id, t);
    }
    // Reports never come from inside start: callers hold their own locks across it.
    MainThreadQueue::getInstance()->push([id] { begin(id); });
    return id;
}

void FetchWorker::cancel(uint64_t id) {
    if (forget(id)) onMainThread([id] { brk_fetch_abort(double(id)); });
}

// Erasing from _transfers decides between cancel and onEnd: under the lock just one caller gets
// true. The two locks are taken one after the other here, not nested.
bool FetchWorker::forget(uint64_t id) {
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_transfers.erase(id) == 0) return false;
    }
    std::lock_guard<std::mutex> guard(registryLock);
    registry().erase(id);
    return true;
}

std::shared_ptr<FetchWorker::Transfer> FetchWorker::find(uint64_t id) {
    std::lock_guard<std::mutex> guard(registryLock);
    auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second;
}

void FetchWorker::begin(uint64_t id) {
    std::shared_ptr<Transfer> t = find(id);
    // Cancelled before its turn came, so no fetch is started.
    if (!t) return;
    bool ready = isWebAddress(t->order.url);
    if (!ready) t->result.error = "unsupported protocol in \"" + t->order.url + "\"";
    if (ready && !t->order.filePath.empty()) ready = t->file.open(t->order.filePath, t->result.error);
    if (!ready) {
        // refused makes end() fail the transfer and keep the error set above, although onEnd is
        // given null.
        t->refused = true;
        onEnd(id, nullptr);
        return;
    }
    std::string headerLines;
    for (const std::string& header : t->order.headers) headerLines += header + "\n";
    const HttpLimits& limits = t->order.limits;
    long total = t->order.filePath.empty() ? limits.totalTimeoutSeconds : limits.fileTotalTimeoutSeconds;
    // headerLines goes away when begin returns, so the script has to read it during this call.
    brk_fetch_start(double(id), t->order.post, t->order.url.c_str(), headerLines.c_str(), t->order.body.data(),
                    t->order.post ? t->order.body.size() : 0, double(total), double(limits.lowSpeedBytesPerSecond),
                    double(limits.lowSpeedSeconds));
}

bool FetchWorker::onHeaders(uint64_t id, int status, const char* headerLines, double expectedLength) {
    std::shared_ptr<Transfer> t = find(id);
    return t && t->headers(status, headerLines ? headerLines : "", expectedLength);
}

bool FetchWorker::onChunk(uint64_t id, const char* data, size_t length) {
    std::shared_ptr<Transfer> t = find(id);
    return t && t->chunk(data, length);
}

void FetchWorker::onEnd(uint64_t id, const char* error) {
    std::shared_ptr<Transfer> t = find(id);
    if (!t || !t->owner->forget(id)) return;
    // t keeps the Transfer alive after forget dropped both map entries. Neither lock is held here,
    // so done may start or cancel transfers.
    t->end(error);
}

}  // namespace eng

// Called by fetch.js on the main thread; ids travel as doubles, exact up to 2^53.
extern "C" {

// KEEPALIVE stops the linker from dropping a function that no C++ code calls.
EMSCRIPTEN_KEEPALIVE int brk_fetch_headers(double id, int status, const char* headerLines, double expectedLength) {
    return eng::FetchWorker::onHeaders(uint64_t(id), status, headerLines, expectedLength);
}

EMSCRIPTEN_KEEPALIVE int brk_fetch_chunk(double id, const char* data, size_t length) {
    return eng::FetchWorker::onChunk(uint64_t(id), data, length);
}

EMSCRIPTEN_KEEPALIVE void brk_fetch_end(double id, const char* error) { eng::FetchWorker::onEnd(uint64_t(id), error); }
}
