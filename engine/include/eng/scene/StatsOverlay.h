// The frame-statistics overlay: frames per second (averaged over half a second), draw calls and vertices of
// the previous frame, read from the Director's render backend. syncWithDirector, called by the run loop before
// each frame, keeps one on the running scene while the Director's display-stats flag is on. Main thread only.
#pragma once

#include "eng/scene/Label.h"
#include "eng/scene/LayerColor.h"
#include "eng/scene/Node.h"

namespace eng {

class StatsOverlay : public Node {
public:
    static StatsOverlay* create();
    static void syncWithDirector();
    static constexpr const char* kName = "StatsOverlay";

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    float getFramesPerSecond() const { return _fps; }
    const std::string& getText() const { return _label->getString(); }

protected:
    StatsOverlay() = default;

private:
    Label* _label = nullptr;
    LayerColor* _panel = nullptr;
    float _accumulated = 0.f;
    int _frames = 0;
    float _fps = 0.f;
};

}  // namespace eng
