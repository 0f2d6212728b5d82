// The one writer thread for the program's saved files (progress, settings, leaderboard, dynamic configuration).
// save() copies the bytes and returns at once; the thread replaces the file crash-safely through FileUtils,
// writes only the newest bytes handed over for a path and skips a write when the file already holds them. A path
// that starts failing is logged with the cause; every later save tries again.
// Any thread may call save, flush and waitFor; completions run on the main thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class SaveWriter {
public:
    // How long flush waits by default: going to the background or quitting must not hang on a stuck disk.
    static constexpr std::chrono::milliseconds kFlushLimit{2000};

    // The process's writer; at exit it gets kFlushLimit to finish what it holds.
    static SaveWriter* getInstance();

    SaveWriter() = default;
    // Flushes (bounded), then stops the thread.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Hands over a copy of `size` bytes for the file at `path` (absolute). `done`, if given, runs on the main
    // thread with the outcome of the write that stored these bytes or newer ones.
    void save(const std::string& path, const void* data, size_t size, std::function<void(bool)> done = {});
    void save(const std::string& path, const std::string& bytes, std::function<void(bool)> done = {});

    // Waits until everything handed over so far is on disk (or failed); false when `limit` ran out first.
    bool flush(std::chrono::milliseconds limit = kFlushLimit);
    // Waits until no write of `path` is pending, so a reader sees the newest bytes handed over.
    void waitFor(const std::string& path, std::chrono::milliseconds limit = kFlushLimit);

    struct Stats {
        long long handed = 0;
        long long written = 0;
        // Equal to the file already on disk.
        long long skipped = 0;
        long long failed = 0;
        // Wall time the thread spent comparing and replacing files.
        double busySeconds = 0.0;
    };
    Stats getStats() const;

private:
    struct Pending {
        std::vector<unsigned char> bytes;
        std::vector<std::function<void(bool)>> done;
    };

    void run();
    bool idle() const { return _pending.empty() && _current.empty(); }

    mutable std::mutex _lock;
    std::condition_variable _wake;
    std::condition_variable _settled;
    std::unordered_map<std::string, Pending> _pending;
    // Path being written by the thread, "" when none.
    std::string _current;
    // Paths whose last write failed (the thread's own).
    std::unordered_set<std::string> _failing;
    Stats _stats;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace eng
