// Temporary folders for tests, all made here: a folder removed with its holder, one folder for the whole
// program removed at exit (optionally the engine's writable path, set before the settings store is first
// read), and a fixture whose tests each get a fresh writable folder. Main thread only.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"

namespace brktest {

// A fresh empty folder "/tmp/<prefix>-XXXXXX" (no trailing slash); aborts the program when none can be made.
inline std::string makeTempFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// A fresh folder, removed with everything in it when the holder goes.
class TempFolder {
public:
    explicit TempFolder(const char* prefix = "brk-test") : _path(makeTempFolder(prefix)) {}
    ~TempFolder() { std::filesystem::remove_all(_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // No trailing slash.
    const std::string& path() const { return _path; }
    // The names of the entries directly inside.
    std::vector<std::string> list() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_path)) names.push_back(entry.path().filename());
        return names;
    }
    // Writes `content` to `name` inside, making the folders on its way.
    void write(const std::string& name, const std::string& content) const {
        std::filesystem::path path = std::filesystem::path(_path) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

private:
    std::string _path;
};

// One folder for the whole program (trailing slash), removed at exit; only the first call's prefix counts.
inline const std::string& processTempFolder(const char* prefix) {
    static const std::string folder = [prefix] {
        std::string path = makeTempFolder(prefix) + "/";
        // Registered before the settings store exists, so it runs after the store's last flush, and after the save
        // writer exists (a test of another fixture may have made it already), so the writer and the files it
        // needs are still there when the handler drains it: no save lands in the folder while it is removed.
        eng::SaveWriter::getInstance();
        static std::string removeAtExit = path;
        std::atexit([] {
            eng::SaveWriter::getInstance()->flush();
            std::filesystem::remove_all(removeAtExit);
        });
        return path;
    }();
    return folder;
}

// The program's folder as the engine's writable path, set on the first call.
inline const std::string& processWritableFolder(const char* prefix) {
    static const std::string& folder = [prefix]() -> const std::string& {
        const std::string& path = processTempFolder(prefix);
        eng::FileUtils::getInstance()->setWritablePath(path);
        return path;
    }();
    return folder;
}

}  // namespace brktest

class TempWritableFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = brktest::makeTempFolder("brk-test") + "/";
        eng::FileUtils::getInstance()->setWritablePath(folder);
    }
    void TearDown() override {
        // Saves still on their way must not land in a removed folder or the next test's.
        eng::SaveWriter::getInstance()->flush();
        eng::FileUtils::getInstance()->removeDirectory(folder);
        eng::FileUtils::getInstance()->setWritablePath("");
    }

    std::string folder;
};
