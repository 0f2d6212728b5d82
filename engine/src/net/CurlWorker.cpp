/*
 * Runs HTTP transfers on one worker thread through curl's multi interface. start and cancel only
 * add to lists under the lock and wake the thread, which swaps the lists out, prepares new
 * transfers, drives curl and finishes completed ones. A body is gathered in memory or, when the
 * order names a file, in an AtomicFile that is committed on success. The done and progress
 * callbacks run on the worker thread, and done is not called for a transfer dropped by cancel or
 * shutdown.
 */
#include "net/CurlWorker.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_map>

#include "net/AtomicFile.h"

namespace eng {

namespace {

constexpr long kMaxRedirects = 10;

void initCurlOnce() {
    static std::once_flag once;
    // curl's global setup must come before its other calls and run once, even if several threads
    // create workers.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

// Holds one request and what curl points into while it runs: this object, the body, the header
// list and the error buffer. It must therefore stay at one heap address until its handle is
// cleaned up.
struct CurlWorker::Transfer {
    uint64_t id = 0;
    TransferOrder order;
    Done done;
    Progress progress;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    AtomicFile file;
    TransferResult result;
    size_t received = 0;
    // These flags record why a callback stopped the transfer, since curl itself reports only a
    // general write or abort error. finish turns them into a message.
    bool overCap = false;
    bool storeFailed = false;
    // File tasks only: when the transfer began, and the seconds it may take once its size is known.
    std::chrono::steady_clock::time_point began;
    double allowedSeconds = 0;
    bool overTime = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes before the header list it still points to. The file member goes last and
        // removes an uncommitted temporary file.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    size_t cap() const { return order.filePath.empty() ? order.limits.maxBodyBytes : order.limits.maxFileBytes; }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t length = size * count;
        // Subtracting cannot wrap, because received stays within the cap, while adding the two
        // could. With a cap of 100 and 90 received, 10 more bytes pass and 11 are refused.
        if (length > t->cap() - t->received) {
            t->overCap = true;
            // Taking fewer bytes than offered makes curl end the transfer.
            return 0;
        }
        if (t->order.filePath.empty()) {
            t->result.body.append(data, length);
        } else if (!t->file.write(data, length)) {
            t->storeFailed = true;
            return 0;
        }
        t->received += length;
        if (t->progress) {
            // curl gives -1 for an unknown size; the progress callback then gets 0.
            curl_off_t expected = -1;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
            t->progress(t->id, int64_t(t->received), expected > 0 ? int64_t(expected) : 0);
        }
        return length;
    }

    // A file task's total time is capped whatever size the answer announces: a size is the server's word.
    static int onTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(self);
        double allowed = static_cast<double>(t->order.limits.fileTotalTimeoutSeconds);
        t->allowedSeconds = allowed;
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t->began).count();
        // A limit of zero or less means no time cap. A nonzero return makes curl abort.
        if (allowed <= 0 || elapsed <= allowed) return 0;
        t->overTime = true;
        return 1;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t length = size * count;
        // curl's header data is not zero-terminated, so the string is built from the length.
        std::string line(data, length);
        // Each answer of a redirect chain starts with its status line; keep the final answer's headers only.
        if (line.compare(0, 5, "HTTP/") == 0) {
            t->result.headers.clear();
        } else {
            // Splits at the first colon, so "Host: a:80" becomes "Host" and "a:80". The blank line
            // that ends the headers has no colon and is skipped.
            size_t colon = line.find(':');
            if (colon != std::string::npos)
                t->result.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        return length;
    }

    // Configures the easy handle; false when it cannot even start (the reason is in result.error).
    bool prepare() {
        // Opened first, so a target that cannot be created fails before any network use.
        if (!order.filePath.empty() && !file.open(order.filePath, result.error)) return false;
        easy = curl_easy_init();
        if (!easy) {
            result.error = "cannot create a transfer";
            return false;
        }
        const HttpLimits& limits = order.limits;
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy, CURLOPT_URL, order.url.c_str());
        // Signals reach the whole process, so curl must not use them for timeouts in a threaded
        // program.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // The limit applies to redirects too, so an answer cannot lead curl to another scheme such
        // as a local file.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
        if (order.filePath.empty()) {
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
        } else {
            // File tasks get no CURLOPT_TIMEOUT; onTransferInfo measures from this moment instead,
            // and curl calls it only while NOPROGRESS is 0.
            began = std::chrono::steady_clock::now();
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onTransferInfo);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        }
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
        // Lets curl refuse an announced size over the cap at once; onBody still counts, for
        // answers that announce none.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(cap()));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        if (order.requireSuccessStatus) curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        if (order.post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(order.body.size()));
            // curl does not copy these bytes, so order.body must stay unchanged until the transfer
            // ends. The size set above lets the body contain zero bytes.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, order.body.data());
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        // A header with nothing after its colon tells curl to leave that header out. An Expect
        // header from the caller takes precedence.
        bool hasExpect = false;
        for (const std::string& header : order.headers) {
            headerList = curl_slist_append(headerList, header.c_str());
            if (strncasecmp(header.c_str(), "Expect:", 7) == 0) hasExpect = true;
        }
        // curl waits for "100 Continue" before larger bodies; game servers do not send it.
        if (order.post && !hasExpect) headerList = curl_slist_append(headerList, "Expect:");
        if (headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
        return true;
    }

    void finish(CURLcode code) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
        result.succeeded = code == CURLE_OK;
        // FAILONERROR rejects only 400 and above, so a 304, for example, arrives with CURLE_OK and
        // is refused here.
        if (result.succeeded && order.requireSuccessStatus &&
            (result.responseCode < 200 || result.responseCode >= 300)) {
            result.succeeded = false;
            result.error = "HTTP status " + std::to_string(result.responseCode);
        } else if (overCap || code == CURLE_FILESIZE_EXCEEDED) {
            result.error = "response body larger than " + std::to_string(cap()) + " bytes";
        } else if (overTime) {
            result.error = "download took longer than its " + std::to_string(long(allowedSeconds)) + " s";
        } else if (storeFailed) {
            result.error = "cannot write \"" + order.filePath + "\"";
        } else if (!result.succeeded) {
            // The buffer has the detailed reason when curl filled it; otherwise the code's general
            // text is used.
            result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
        }
        if (!order.filePath.empty()) {
            if (result.succeeded) {
                // Storing can still fail after a complete download, and the result then carries
                // commit's reason.
                result.succeeded = file.commit(result.error);
            } else {
                file.discard();
            }
        }
        // A partial or refused body is not passed on.
        if (!result.succeeded) result.body.clear();
        done(id, std::move(result));
    }
};

std::unique_ptr<TransferWorker> TransferWorker::create() { return std::make_unique<CurlWorker>(); }

CurlWorker::CurlWorker() {
    initCurlOnce();
    _multi = curl_multi_init();
    // Started last, because run uses _multi straight away.
    _thread = std::thread([this] { run(); });
}

CurlWorker::~CurlWorker() {
    {
        std::lock_guard<std::mutex> guard(_lock);
        _stopping = true;
    }
    curl_multi_wakeup(_multi);
    // Joined before the cleanup, as the thread uses both _incoming and _multi. Transfers it had
    // not picked up are then deleted without calling done.
    _thread.join();
    for (Transfer* t : _incoming) delete t;
    curl_multi_cleanup(_multi);
}

uint64_t CurlWorker::start(TransferOrder order, Done done, Progress progress) {
    auto* t = new Transfer();
    t->order = std::move(order);
    t->done = std::move(done);
    t->progress = std::move(progress);
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> guard(_lock);
        id = t->id = _nextId++;
        _incoming.push_back(t);
    }
    // Ends the wait in curl_multi_poll, which could otherwise last up to a second.
    curl_multi_wakeup(_multi);
    // Not t->id: once queued, the worker may finish and free the transfer at any moment.
    return id;
}

void CurlWorker::cancel(uint64_t id) {
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Takes effect on the worker's next pass, so done may still be called after cancel
        // returns. An id that is no longer active is ignored.
        _cancelled.push_back(id);
    }
    curl_multi_wakeup(_multi);
}

void CurlWorker::run() {
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> active;
    auto drop = [&](uint64_t id) {
        auto it = active.find(id);
        if (it == active.end()) return;
        // The handle must leave the multi before erasing the transfer cleans it up.
        curl_multi_remove_handle(_multi, it->second->easy);
        active.erase(it);
    };
    for (;;) {
        std::vector<Transfer*> incoming;
        std::vector<uint64_t> cancelled;
        {
            std::lock_guard<std::mutex> guard(_lock);
            // Tested before the swap, so waiting transfers stay in _incoming for the destructor to
            // delete.
            if (_stopping) break;
            incoming.swap(_incoming);
            cancelled.swap(_cancelled);
        }
        for (Transfer* raw : incoming) {
            std::unique_ptr<Transfer> t(raw);
            // Cancelled before it began: the transfer is freed here without calling done.
            if (std::find(cancelled.begin(), cancelled.end(), t->id) != cancelled.end()) continue;
            if (!t->prepare()) {
                // prepare can fail after opening the file, when curl gives no handle; the
                // temporary file is gone before done runs.
                t->file.discard();
                t->done(t->id, std::move(t->result));
                continue;
            }
            curl_multi_add_handle(_multi, t->easy);
            active.emplace(t->id, std::move(t));
        }
        for (uint64_t id : cancelled) drop(id);

        int running = 0;
        curl_multi_perform(_multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
            // Copied now, because removing the handle invalidates the message.
            CURLcode code = message->data.result;
            curl_multi_remove_handle(_multi, t->easy);
            t->finish(code);
            active.erase(t->id);
        }
        // Sleeps until there is network activity, a wakeup or 1000 ms have passed. A wakeup sent
        // while the thread is busy makes the next poll return at once, so it is not lost.
        curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
    }
    // Transfers still running at shutdown end without done; active frees them on return, which
    // also removes their temporary files.
    for (auto& entry : active) {
        curl_multi_remove_handle(_multi, entry.second->easy);
        // Do not wait for a name lookup still running on curl's resolver thread; it is left to end by itself.
        curl_easy_setopt(entry.second->easy, CURLOPT_QUICK_EXIT, 1L);
    }
}

}  // namespace eng
