// The file layer's crash-safe replace with one of its steps failing, for tests of what a failed save keeps.
// Main thread only.
#pragma once

#include <errno.h>

#include <string>

#include "eng/base/FileUtils.h"

// The system's steps with the one named ("write", "syncFile", "rename" or "syncFolder") failing as a full
// disk, a failed sync or a cross-device rename would.
inline eng::FileUtils::ReplaceSteps failingReplaceSteps(const std::string& step) {
    eng::FileUtils::ReplaceSteps steps = eng::FileUtils::systemReplaceSteps();
    if (step == "write")
        steps.write = [](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
    if (step == "syncFile")
        steps.syncFile = [](int) {
            errno = EIO;
            return -1;
        };
    if (step == "rename")
        steps.rename = [](const char*, const char*) {
            errno = EXDEV;
            return -1;
        };
    if (step == "syncFolder")
        steps.syncFolder = [](int) {
            errno = EIO;
            return -1;
        };
    return steps;
}
