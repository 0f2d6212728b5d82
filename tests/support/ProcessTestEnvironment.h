// Surroundings a test program shares across its tests: one temporary writable folder, set before the
// settings store is first read and removed at exit, and one development server left running to the end
// (stopping it would wait out the HTTP client's kept-alive connection). Main thread only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "eng/base/FileUtils.h"

namespace brktest {

// `prefix` names the folder under /tmp; only the first call's prefix counts.
inline const std::string& processWritableFolder(const char* prefix) {
    static const std::string folder = [prefix] {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        std::string path = pattern + "/";
        // Registered before the settings store exists, so it runs after the store's last flush.
        static std::string removeAtExit = path;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        eng::FileUtils::getInstance()->setWritablePath(path);
        return path;
    }();
    return folder;
}

}  // namespace brktest
