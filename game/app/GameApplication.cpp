#include "app/GameApplication.h"

#include <cstdlib>
#include <ctime>

#include "app/GameManager.h"
#include "board/BRKRandom.h"
#include "data/entry.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/GLView.h"
#include "eng/base/SaveWriter.h"
#include "eng/scene/SpriteFrameCache.h"
#include "screens/SplashScreen.h"
#include "services/ConfigManager.h"
#include "services/NvManager.h"
#include "services/SoundManager.h"

void GameApplication::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    eng::GLView::setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    BRKRandom::seedRun(static_cast<uint32_t>(std::time(nullptr)));
    GameManager* manager = GameManager::getInstance();
    eng::Director* director = eng::Director::getInstance();
    if (!director->getOpenGLView()) director->setOpenGLView(eng::GLView::create("Norvo"));
    eng::GLView* view = director->getOpenGLView();

    applyScreenSize(view->getFrameSize());
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setSearchPaths({});
    // What saves killed midway left behind.
    files->removeStaleTemporaries(files->getWritablePath());

    manager->loadConfig(kConfigFile);
    manager->start();
    manager->loadJsonNames();
    // The shell may launch the game again in the same process (its view was recreated): the process-wide services
    // then start again from what is stored, as at the first launch.
    static bool launched = false;
    if (launched) {
        ConfigManager::getInstance()->loadCache();
        NvManager::getInstance()->startRun(NvManager::storedAdServer());
    }
    launched = true;

    director->setNextDeltaTimeZero(true);
    SplashScreen::createScene();
    return true;
}

eng::Size GameApplication::fitScreen(const eng::Size& window, float width) {
    return eng::GLView::fitDesign(window, kDesignHeight / kDesignWidth, width);
}

void GameApplication::applyScreenSize(const eng::Size& window) {
    // One point is one window pixel; layout converts the 640-wide design through the scale.
    const eng::Size screen = fitScreen(window);
    float scale = kDesignWidth / screen.width;
    eng::Director* director = eng::Director::getInstance();
    // Frames count in points of the scale their sheet was read at: a new scale reads the sheets again.
    static float framesScale = 0.f;
    if (scale != framesScale) eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    framesScale = scale;
    GameManager::getInstance()->setScale(scale);
    director->setContentScaleFactor(scale);
    if (eng::GLView* view = director->getOpenGLView())
        view->setDesignResolutionSize(screen.width, screen.height, eng::ResolutionPolicy::SHOW_ALL);
    entry::ScreenSize() = screen;
}

void GameApplication::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    GameManager::getInstance()->pause();
    SoundManager::getInstance()->systemPause();
    // A phone may end an app in the background without a word: what was saved must be on disk by then.
    eng::SaveWriter::getInstance()->flush();
}

void GameApplication::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    GameManager::getInstance()->resume();
    SoundManager::getInstance()->systemResume();
}
