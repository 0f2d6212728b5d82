// brick-rampart in the browser: the page's canvas is the window (540 x 960 pixels, scaled by the page), the
// assets are preloaded under /assets/, the saves live in IndexedDB under /save/. It shows what the desktop
// program shows, with the desktop side of the native bridge. The page keeps running the frames after main.
#include <cstdio>
#include <cstdlib>

#include "DemoScene.h"
#include "DesktopPlatform.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/GLView.h"
#include "eng/platform/DesktopWindow.h"
#include "eng/render/FontAliases.h"

namespace {

constexpr float kDesignWidth = 640.f, kDesignHeight = 1136.f;

}  // namespace

int main() {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setWritablePath("/save/");
    files->addSearchPath("/assets/");
    eng::FontAliases::getInstance()->loadFile("/assets/fonts.json");

    // Kept for the page's lifetime: main returns while the frames go on.
    eng::DesktopWindow* window = eng::DesktopWindow::open({}).release();
    if (!window) {
        std::fprintf(stderr, "brick-rampart: no WebGL canvas\n");
        return 1;
    }
    eng::Director* director = eng::Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::SHOW_ALL);
    new DesktopPlatform();
    files->createDirectory("/tmp/demo/");
    director->runWithScene(demo::createDemoScene("/tmp/demo/"));
    return window->run();
}
