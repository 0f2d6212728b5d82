// Fixture for the plug-in tests: a headless Director (reports arrive through its main-thread queue) and a
// private writable folder, removed afterwards. Main thread only.
#pragma once

#include <stdlib.h>

#include <string>

#include "HeadlessDirector.h"
#include "TempWritableFolder.h"
#include "eng/base/FileUtils.h"

class PluginTest : public HeadlessDirector {
protected:
    void SetUp() override {
        HeadlessDirector::SetUp();
        folder = temp.path() + "/";
        files = eng::FileUtils::getInstance();
        files->setWritablePath(folder);
    }
    void TearDown() override {
        files->setWritablePath("");
        HeadlessDirector::TearDown();
    }

    brktest::TempFolder temp{"brk-plugins"};
    std::string folder;
    eng::FileUtils* files = nullptr;
};
