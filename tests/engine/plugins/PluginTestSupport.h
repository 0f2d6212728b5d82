// Fixture for the plug-in tests: a headless Director (reports arrive through its main-thread queue) and a
// private writable folder, removed afterwards. Main thread only.
#pragma once

#include <stdlib.h>

#include <string>

#include "HeadlessDirector.h"
#include "eng/base/FileUtils.h"

class PluginTest : public HeadlessDirector {
protected:
    void SetUp() override {
        HeadlessDirector::SetUp();
        char name[] = "/tmp/brk-plugins-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = std::string(name) + "/";
        files = eng::FileUtils::getInstance();
        files->setWritablePath(folder);
    }
    void TearDown() override {
        files->removeDirectory(folder);
        files->setWritablePath("");
        HeadlessDirector::TearDown();
    }

    std::string folder;
    eng::FileUtils* files = nullptr;
};
