// The effect layer over the board: flies a tinted tile copy from a join cell to a character's number label and
// leaves a fading trail behind it every frame. Purely visual; the tile copies and trail pieces that finish wait
// off the layer for the next ones. Main thread only, updated every frame.
#pragma once

#include <vector>

#include "eng/base/Ref.h"
#include "eng/base/Types.h"
#include "eng/scene/Node.h"
#include "widgets/NvSprite.h"

class BRKEffect : public eng::Node {
public:
    static BRKEffect* create();
    bool init() override;
    void update(float dt) override;

    void addNode(eng::Node* from, eng::Node* to, const eng::Color3B& color);
    // One trail piece at the sprite's place and colour.
    void addLog(eng::Node* node);

    const std::vector<eng::RefPtr<NvSprite>>& getFlying() const { return _flying; }

protected:
    BRKEffect() = default;

private:
    void drop(NvSprite* sprite);
    // A tile picture from the spare ones (or a new one) at `position` in `color`, on the layer.
    NvSprite* takeTile(const eng::Vec2& position, const eng::Color3B& color);
    void giveBack(NvSprite* sprite);

    std::vector<eng::RefPtr<NvSprite>> _flying;
    std::vector<eng::RefPtr<NvSprite>> _spare;
};
