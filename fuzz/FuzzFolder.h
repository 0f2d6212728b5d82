// The fuzz targets' writable folder: one per target and process on tmpfs, where the crash-safe replace of
// saved files costs next to nothing. Called once, from LLVMFuzzerInitialize.
#pragma once

#include <unistd.h>

#include <string>

#include "eng/base/FileUtils.h"

inline void useFuzzWritableFolder(const char* target) {
    std::string folder = "/dev/shm/brk-fuzz-" + std::string(target) + "-" + std::to_string(getpid()) + "/";
    eng::FileUtils::getInstance()->createDirectory(folder);
    eng::FileUtils::getInstance()->setWritablePath(folder);
}
