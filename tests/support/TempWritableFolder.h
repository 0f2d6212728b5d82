// A fixture whose tests each get a fresh temporary folder as the engine's writable path, removed afterwards.
// Main thread only.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"

class TempWritableFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/brk-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = std::string(name) + "/";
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
