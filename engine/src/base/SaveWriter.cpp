#include "eng/base/SaveWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "eng/base/FileUtils.h"
#include "eng/base/Log.h"
#include "eng/base/MainThreadQueue.h"
#include "render/AssetPath.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/threading.h>
#endif

namespace eng {

namespace {

// Waits on `settled` until `ready` or the limit. The browser's main thread does not wait on a condition (the
// browser warns, and the writer thread's file calls are carried out on that very thread): it polls, carrying
// them out meanwhile.
template <class Ready>
bool waitSettled(std::condition_variable& settled, std::unique_lock<std::mutex>& guard, std::chrono::milliseconds limit,
                 Ready ready) {
#ifdef __EMSCRIPTEN__
    if (emscripten_is_main_browser_thread()) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!ready()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            guard.unlock();
            emscripten_main_thread_process_queued_calls();
            guard.lock();
        }
        return true;
    }
#endif
    return settled.wait_for(guard, limit, ready);
}

}  // namespace

SaveWriter* SaveWriter::getInstance() {
    // Never destroyed: the exit handler drains it while FileUtils, made first, still exists.
    static SaveWriter* instance = [] {
        // Both singletons are made before the exit handler is registered. Exit runs in reverse
        // order, so the flush comes before their destruction.
        FileUtils::getInstance();
        MainThreadQueue::getInstance();
        auto* writer = new SaveWriter;
        std::atexit([] { getInstance()->flush(); });
        return writer;
    }();
    return instance;
}

SaveWriter::~SaveWriter() {
    bool settled = flush();
    {
        std::lock_guard<std::mutex> guard(_lock);
        _stop = true;
    }
    _wake.notify_all();
    if (!_thread.joinable()) return;
    // A thread stuck in the disk past the limit is left to the process's end.
    if (settled)
        _thread.join();
    else
        _thread.detach();
}

// Copies the bytes, so the caller may free them at once. A second save to a path still waiting
// replaces its bytes but keeps the earlier callbacks, which then all get the result of the newest
// content.
void SaveWriter::save(const std::string& path, const void* data, size_t size, std::function<void(bool)> done) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::lock_guard<std::mutex> guard(_lock);
    Pending& pending = _pending[path];
    pending.bytes.assign(bytes, bytes + size);
    if (done) pending.done.push_back(std::move(done));
    ++_stats.handed;
    if (!_thread.joinable()) _thread = std::thread(&SaveWriter::run, this);
    _wake.notify_one();
}

void SaveWriter::save(const std::string& path, const std::string& bytes, std::function<void(bool)> done) {
    save(path, bytes.data(), bytes.size(), std::move(done));
}

bool SaveWriter::flush(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(_lock);
    return waitSettled(_settled, guard, limit, [this] { return idle(); });
}

void SaveWriter::waitFor(const std::string& path, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(_lock);
    // The thread reads the file it is about to replace.
    if (idle() || std::this_thread::get_id() == _thread.get_id()) return;
    waitSettled(_settled, guard, limit, [&] { return _current != path && _pending.find(path) == _pending.end(); });
}

SaveWriter::Stats SaveWriter::getStats() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _stats;
}

void SaveWriter::run() {
    std::unique_lock<std::mutex> guard(_lock);
    for (;;) {
        _wake.wait(guard, [this] { return _stop || !_pending.empty(); });
        if (_pending.empty()) return;
        auto next = _pending.begin();
        std::string path = next->first;
        Pending work = std::move(next->second);
        _pending.erase(next);
        _current = path;
        guard.unlock();

        auto start = std::chrono::steady_clock::now();
        FileUtils* files = FileUtils::getInstance();
        bool same = files->getDataFromFile(path) == work.bytes;
        bool ok = same || files->writeDataToFile(work.bytes.data(), work.bytes.size(), path);
        int cause = ok ? 0 : errno;
        if (!ok) {
            // A folder removed while the program runs is made again, as the first save would have found it.
            const std::string folder = assetpath::folderOf(path);
            if (!files->isDirectoryExist(folder) && files->createDirectory(folder)) {
                ok = files->writeDataToFile(work.bytes.data(), work.bytes.size(), path);
                cause = ok ? 0 : errno;
            }
        }
        // Said once when a path starts failing and once when it saves again, not on every save in between.
        if (!ok && _failing.insert(path).second)
            log::warn("cannot save " + path + ": " + std::strerror(cause) + " (retried on the next save)");
        else if (ok && _failing.erase(path) > 0)
            log::warn("saving " + path + " works again");
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        for (auto& done : work.done) MainThreadQueue::getInstance()->push([done = std::move(done), ok] { done(ok); });

        guard.lock();
        _current.clear();
        _stats.busySeconds += spent.count();
        if (same)
            ++_stats.skipped;
        else if (ok)
            ++_stats.written;
        else
            ++_stats.failed;
        _settled.notify_all();
    }
}

}  // namespace eng
