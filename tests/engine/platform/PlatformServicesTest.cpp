/*
 * Exercises desktop services through the engine's own objects: opening addresses in an external
 * program, capturing the screen to a file, and typing into edit boxes. One address test puts its
 * own xdg-open script first in PATH and reads back what the script wrote down. The Director tests
 * share a fixture that clears the process-wide TextInput and Director afterwards; where a result
 * depends on a frame, they call mainLoop by hand so that it happens at a known point.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "PumpUntil.h"
#include "TempWritableFolder.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/GLView.h"
#include "eng/platform/Capture.h"
#include "eng/platform/OpenURL.h"
#include "eng/platform/TextInput.h"
#include "eng/scene/EditBox.h"
#include "eng/scene/LayerColor.h"
#include "eng/scene/Scene.h"
#include "eng/scene/Texture2D.h"

using namespace eng;

namespace {

std::string tempDir() { return brktest::processTempFolder("brk-platform"); }

TEST(OpenURL, OnlyWebAndMailAddressesAreOpened) {
    EXPECT_TRUE(isOpenableURL("https://example.com/a?b=c"));
    EXPECT_TRUE(isOpenableURL("HTTP://example.com"));
    EXPECT_TRUE(isOpenableURL("mailto:someone@example.com"));
    // Several entries are near misses: a leading dash that a program could take for an option, a
    // line break after a good start, and a scheme that merely begins with http.
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "-https://x", "ftp://x", "https://x\nrm",
                            "/usr/bin/xterm", "httpx://x"})
        EXPECT_FALSE(isOpenableURL(bad)) << bad;
    EXPECT_FALSE(openURL("file:///etc/passwd"));
}

TEST(OpenURL, TheAddressReachesTheQuietHandlerAsOneArgumentWithoutAShellInASessionOfItsOwn) {
    std::string dir = tempDir();
    std::string out = dir + "args.txt";
    std::string where = dir + "where.txt";
    // The handler appends, so that a second start would show; what an earlier run wrote must not.
    std::remove(out.c_str());
    std::remove(where.c_str());
    {
        // The handler notes what its output goes to and its session, then the address (last, as the test waits).
        std::ofstream script(dir + "xdg-open");
        // Inside $(...) the shell's $$ is still the script's own process, so the links show where
        // the script's output goes, not the substitution's pipe. The stat fields are appended
        // after the arguments: with the address as the one argument, $1 is the address, $2 the
        // process id, and $7 the sixth stat field, which is the session.
        script << "#!/bin/sh\nout=$(readlink /proc/$$/fd/1)\nerr=$(readlink /proc/$$/fd/2)\n"
               << "set -- \"$@\" $(cat /proc/$$/stat)\nprintf '%s\\n%s\\n%s\\n' \"$out\" \"$err\" \"$7\" > '" << where
               << "'\n"
               << "printf '[%s]' \"$1\" >> '" << out << "'\n";
    }
    // Without the execute bit the search through PATH would pass this file over.
    chmod((dir + "xdg-open").c_str(), 0755);
    std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // Putting the folder in front makes this script win over an installed xdg-open. PATH is put
    // back before the first assertion that could leave the test.
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    // A shell would split this at the space and the semicolon, run touch and expand $(id). The
    // exact match and the absence of the pwned file below show that none of this happened.
    std::string url = "https://example.com/?q=a b;touch " + dir + "pwned&x=$(id)";
    bool started = openURL(url);
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(started);
    std::string got;
    // The handler writes at a time the test cannot know, so the file is opened afresh on each
    // poll.
    brktest::pumpUntil([&] {  // the child process, not game time
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        got = ss.str();
        return !got.empty();
    });
    EXPECT_EQ(got, "[" + url + "]");
    EXPECT_NE(access((dir + "pwned").c_str(), F_OK), 0);
    std::ifstream in(where);
    std::string stdoutTarget, stderrTarget, session;
    std::getline(in, stdoutTarget);
    std::getline(in, stderrTarget);
    std::getline(in, session);
    EXPECT_EQ(stdoutTarget, "/dev/null") << "what the browser prints is not the game's";
    EXPECT_EQ(stderrTarget, "/dev/null");
    EXPECT_NE(session, std::to_string(getsid(0))) << "a session of its own";
}

class DirectorTest : public ::testing::Test {
protected:
    // Both objects outlive a single test, so a scene or an open keyboard left in them could reach
    // the next one.
    void TearDown() override {
        TextInput::setInstance(nullptr);
        Director::getInstance()->reset();
    }
};

TEST_F(DirectorTest, CaptureWritesTheRunningSceneOnTheNextFrame) {
    auto* director = Director::getInstance();
    GLView* view = GLView::createWithFrameSize({40, 20});
    // The 20 by 10 design fills the 40 by 20 window at scale 2, so the 10-point layer covers pixel
    // columns 0 to 19. Column 5 must then be red and column 30 black.
    view->setDesignResolutionSize(20, 10, ResolutionPolicy::SHOW_ALL);
    director->setOpenGLView(view);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create({255, 0, 0, 255}, 10, 10));  // left half of the design
    director->runWithScene(scene);
    director->mainLoop(1.f / 60);

    std::string file = tempDir() + "shot.png";
    int calls = 0;
    bool ok = false;
    std::string path;
    // The callback writes to these locals by reference, so the frame that completes the capture
    // has to run before they go out of scope.
    utils::captureScreen([&](bool success, const std::string& p) { ++calls, ok = success, path = p; }, file);
    EXPECT_EQ(calls, 0) << "completes on a later frame";
    director->mainLoop(1.f / 60);
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(path, file);
    RefPtr<Texture2D> shot(Texture2D::createWithFile(file));
    ASSERT_NE(shot.get(), nullptr);
    EXPECT_EQ(shot->getPixelsWide(), 40) << "window pixels, not design points";
    EXPECT_EQ(shot->getPixel(5, 10), Color4B(255, 0, 0, 255));
    EXPECT_EQ(shot->getPixel(30, 10), Color4B(0, 0, 0, 255));

    // ok is still true from the first capture, so finding it false below proves that this callback
    // set it.
    utils::captureScreen([&](bool success, const std::string&) { ++calls, ok = success; },
                         "/nonexistent-folder/shot.png");
    director->mainLoop(1.f / 60);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(ok) << "a file that cannot be written is reported";
}

// One log for the four callbacks keeps their order relative to each other, which separate counters
// would lose.
struct Recorder : EditBoxDelegate {
    std::vector<std::string> log;
    void editBoxEditingDidBegin(EditBox*) override { log.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { log.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { log.push_back("text:" + text); }
    void editBoxReturn(EditBox*) override { log.push_back("return"); }
};

TEST_F(DirectorTest, EditBoxTakesTypingWhileOpenAndReportsReturn) {
    RefPtr<EditBox> box(EditBox::create({200, 40}, ""));
    Recorder recorder;
    box->setDelegate(&recorder);
    box->setMaxLength(4);
    box->setPlaceHolder("name");
    EXPECT_EQ(box->getLabel()->getString(), "name");
    TextInput* input = TextInput::getInstance();
    input->typeText("x");
    EXPECT_EQ(box->getText(), "") << "closed boxes take no text";
    box->openKeyboard();
    EXPECT_TRUE(box->isEditing());
    // These are three characters in four bytes. With a limit of 4 the c typed next still fits,
    // which shows that the limit counts characters, not bytes.
    input->typeText("ab\xC3\xA9");
    input->typeText("cd");    // only one more fits
    input->pressBackspace();  // removes the whole last character
    EXPECT_EQ(box->getText(), "ab\xC3\xA9");
    input->pressReturn();
    EXPECT_FALSE(box->isEditing());
    // The two typeText calls and the backspace give one text report each. The literal is broken
    // before "c" because a hex escape would swallow that letter as another digit.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"begin", "text:ab\xC3\xA9",
                                                      "text:ab\xC3\xA9"
                                                      "c",
                                                      "text:ab\xC3\xA9", "end", "return"}));

    // Opening another box takes the keyboard away from the first.
    RefPtr<EditBox> other(EditBox::create({100, 40}, ""));
    box->openKeyboard();
    other->openKeyboard();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(input->getTarget(), other.get());
    box->setInputMode(EditBox::InputMode::NUMERIC);
    box->setText("");
    box->openKeyboard();
    // The numeric mode drops the letter and keeps the digits around it, so one call can be taken
    // in part.
    input->typeText("1a2");
    EXPECT_EQ(box->getText(), "12");
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    // The label shows one bullet, U+2022, for each of the two characters in place of the digits.
    EXPECT_EQ(box->getLabel()->getString(), "\xE2\x80\xA2\xE2\x80\xA2");
}

TEST_F(DirectorTest, TappingAnEditBoxOpensItsKeyboardUnlessItsTouchesAreOff) {
    auto* director = Director::getInstance();
    director->setOpenGLView(GLView::createWithFrameSize({200, 100}));
    Scene* scene = Scene::create();
    EditBox* box = EditBox::create({100, 40}, "");
    box->setPosition(100, 50);  // covers x 50..150, y 30..70
    scene->addChild(box);
    director->runWithScene(scene);
    director->mainLoop(1.f / 60);
    // Begin and end share one id and one point, which makes a tap. In a window 100 high, y 50 is
    // the same height counted from the top or the bottom.
    auto tap = [](float x, float windowY) {
        int id = 0;
        GLView* view = Director::getInstance()->getOpenGLView();
        view->handleTouchesBegin(1, &id, &x, &windowY);
        view->handleTouchesEnd(1, &id, &x, &windowY);
    };
    tap(10, 50);  // outside
    EXPECT_FALSE(box->isEditing());
    tap(100, 50);
    EXPECT_TRUE(box->isEditing());
    // Closed first, so that the last check starts from a box that is not being edited.
    box->closeKeyboard();
    box->setTouchEnabled(false);
    tap(100, 50);
    EXPECT_FALSE(box->isEditing());
}

}  // namespace
