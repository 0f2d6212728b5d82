/*
 * Runs an application without a window by calling its lifecycle methods directly. launch comes
 * first and keeps a view that the Director already has, then runFrames steps the main loop.
 */
#include "eng/base/HeadlessDriver.h"

#include "eng/base/Application.h"
#include "eng/base/Director.h"
#include "eng/base/GLView.h"
#include "eng/base/SaveWriter.h"

namespace eng {

bool HeadlessDriver::launch() {
    _app.initGLContextAttrs();
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) director->setOpenGLView(GLView::createWithFrameSize(_frameSize));
    return _app.applicationDidFinishLaunching();
}

int HeadlessDriver::runFrames(int frames, float dt) {
    Director* director = Director::getInstance();
    int run = 0;
    // Stops early once the Director has ended, so the result can be less than frames.
    for (; run < frames && !director->isEnded(); ++run) director->mainLoop(dt);
    return run;
}

void HeadlessDriver::enterBackground() {
    _app.applicationDidEnterBackground();
    // Flushed after the application's handler, so that saves handed over in it are covered too.
    SaveWriter::getInstance()->flush();
}

void HeadlessDriver::enterForeground() { _app.applicationWillEnterForeground(); }

}  // namespace eng
