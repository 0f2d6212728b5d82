/*
 * Saves a picture of the running scene by visiting it again with a renderer of its own and drawing
 * into an offscreen target. The work is handed to the main thread, where the drawing, the file
 * write and the callback follow in that order.
 */
#include "eng/platform/Capture.h"

#include <algorithm>
#include <cmath>

#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/GLView.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/scene/Scene.h"

namespace eng::utils {

namespace {

bool capture(const std::string& path) {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    GLView* view = director->getOpenGLView();
    if (!scene || !view) return false;
    Size frame = view->getFrameSize();
    // Rounds, so a width of 1279.6 becomes 1280 instead of being cut to 1279; a side that rounds
    // to zero ends the capture.
    int w = static_cast<int>(std::lround(frame.width)), h = static_cast<int>(std::lround(frame.height));
    if (w <= 0 || h <= 0) return false;
    OffscreenRenderBackend target(w, h);
    if (!target.isValid()) return false;
    target.setViewTransform(RenderBackend::designView(view->getViewportRect(), view->getScaleX()));
    Renderer renderer;
    scene->visit(&renderer, AffineTransform::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer.render(target, {0, 0, 0, 255});
    return target.saveToFile(path);
}

}  // namespace

void captureScreen(std::function<void(bool, const std::string&)> done, const std::string& fileName) {
    std::string path;
    if (!fileName.empty())
        path = fileName[0] == '/' ? fileName : FileUtils::getInstance()->getWritablePath() + fileName;
    // The path is settled before the hand-over, but the scene is looked up only when this function
    // runs. An empty name leaves the path empty and reports false.
    Director::getInstance()->performFunctionInMainThread([done = std::move(done), path] {
        bool ok = !path.empty() && capture(path);
        if (done) done(ok, path);
    });
}

}  // namespace eng::utils
