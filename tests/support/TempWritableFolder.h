// A fixture whose tests each get a fresh temporary folder as the engine's writable path, removed afterwards.
// Main thread only.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "eng/base/FileUtils.h"

class TempWritableFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/brk-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = std::string(name) + "/";
        eng::FileUtils::getInstance()->setWritablePath(folder);
    }
    void TearDown() override {
        eng::FileUtils::getInstance()->removeDirectory(folder);
        eng::FileUtils::getInstance()->setWritablePath("");
    }

    std::string folder;
};
