// Downloads to memory (data tasks) or to a file (file tasks), several at once, on the platform's transfer worker.
// A file task writes a temporary file beside the target and renames it on success, so a failed download leaves
// neither. All callbacks run on the main thread; create tasks, set callbacks and destroy it there too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "eng/net/HttpLimits.h"

namespace eng {

class TransferWorker;

struct DownloadTask {
    std::string identifier;
    std::string requestURL;
    std::string storagePath;  // empty for a data task
};

class Downloader {
public:
    using DataSuccess = std::function<void(const DownloadTask& task, const std::string& data)>;
    using FileSuccess = std::function<void(const DownloadTask& task)>;
    // bytesReceived arrived since the previous call; totalExpected is 0 while the server has not said.
    using Progress = std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalReceived,
                                        int64_t totalExpected)>;
    // responseCode is the HTTP status when one arrived, else 0.
    using Error = std::function<void(const DownloadTask& task, long responseCode, const std::string& error)>;

    explicit Downloader(const HttpLimits& limits = HttpLimits());
    // Stops the worker; unfinished tasks end without callbacks and remove their temporary files.
    ~Downloader();

    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    Downloader* setOnDataSuccess(DataSuccess callback) {
        _onDataSuccess = std::move(callback);
        return this;
    }
    Downloader* setOnFileSuccess(FileSuccess callback) {
        _onFileSuccess = std::move(callback);
        return this;
    }
    Downloader* setOnProgress(Progress callback) {
        _onProgress = std::move(callback);
        return this;
    }
    Downloader* setOnError(Error callback) {
        _onError = std::move(callback);
        return this;
    }

    const HttpLimits& getLimits() const { return _limits; }

    // A GET whose body (at most maxBodyBytes) goes to the data-success callback; non-2xx answers are errors.
    void createDownloadDataTask(const std::string& url, const std::string& identifier);
    // A GET stored at storagePath (at most maxFileBytes); the target folder must exist.
    void createDownloadFileTask(const std::string& url, const std::string& storagePath, const std::string& identifier);
    size_t getPendingCount() const;

private:
    struct State;
    void start(DownloadTask task);

    HttpLimits _limits;
    DataSuccess _onDataSuccess;
    FileSuccess _onFileSuccess;
    Progress _onProgress;
    Error _onError;
    std::shared_ptr<State> _state;
    std::unique_ptr<TransferWorker> _worker;
};

}  // namespace eng
