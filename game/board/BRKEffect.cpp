/*
 * Flies tinted tile pictures between two nodes and lays a shrinking, fading trail behind them.
 * addNode starts a flight and lists it in _flying, update adds a trail piece per frame for each
 * listed tile whose tag is not 0, and both kinds of picture end in _spare, from which takeTile
 * serves the next request.
 */
#include "board/BRKEffect.h"

#include <algorithm>

#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "widgets/NvSprite.h"

namespace {

constexpr const char* kTileImage = "effect_tile.png";

// The centre of `node` in `space`'s coordinates.
eng::Vec2 centreIn(eng::Node* node, eng::Node* space) {
    const eng::Size& size = node->getContentSize();
    return space->convertToNodeSpace(node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
}

}  // namespace

BRKEffect* BRKEffect::create() {
    auto* layer = new BRKEffect();
    return eng::created(layer, layer->init());
}

bool BRKEffect::init() {
    if (!eng::Node::init()) return false;
    scheduleUpdate();
    return true;
}

NvSprite* BRKEffect::takeTile(const eng::Vec2& position, const eng::Color3B& color) {
    NvSprite* tile = nullptr;
    if (_spare.empty()) {
        tile = NvSprite::create(kTileImage);
        tile->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    } else {
        // Handed on like a new picture: owned by the frame's pool until the layer takes it.
        tile = _spare.back().get();
        // Retained before pop_back drops the list's reference, which may be the last one;
        // autorelease then balances the retain.
        tile->retain();
        tile->autorelease();
        _spare.pop_back();
        // A used trail piece comes back shrunk to half size and faded.
        tile->setScale(1.f);
        tile->setOpacity(255);
    }
    tile->setPosition(position);
    tile->setColor(color);
    addChild(tile);
    return tile;
}

void BRKEffect::giveBack(NvSprite* sprite) {
    // Stored before it leaves the parent, so that a reference remains when the parent lets go.
    _spare.emplace_back(sprite);
    sprite->removeFromParent();
}

void BRKEffect::addNode(eng::Node* from, eng::Node* to, const eng::Color3B& color) {
    const eng::Vec2 start = centreIn(from, this);
    const eng::Vec2 end = centreIn(to, this);
    NvSprite* tile = takeTile(start, color);
    tile->setTag(1);
    // Time follows distance, so flights share one average speed: if scalef(800) gives 800, a way
    // of 400 takes half a second.
    const float duration = start.distance(end) / entry::scalef(800);
    // Tag 0 on arrival stops the trail, while the tile stays for another 0.2 seconds before drop
    // collects it.
    tile->runAction(eng::Sequence::create(eng::EaseSineOut::create(eng::MoveTo::create(duration, end)),
                                          eng::CallFunc::create([tile] { tile->setTag(0); }),
                                          eng::DelayTime::create(0.2f),
                                          eng::CallFunc::create([this, tile] { drop(tile); })));
    _flying.emplace_back(tile);
}

void BRKEffect::drop(NvSprite* sprite) {
    // Holds the sprite from the erase, which drops the _flying reference, until giveBack has
    // stored it.
    eng::RefPtr<NvSprite> keep(sprite);
    _flying.erase(std::remove_if(_flying.begin(), _flying.end(), [sprite](auto& s) { return s.get() == sprite; }),
                  _flying.end());
    giveBack(sprite);
}

void BRKEffect::update(float) {
    for (size_t i = 0; i < _flying.size(); ++i)
        if (_flying[i]->getTag() != 0) addLog(_flying[i].get());
}

void BRKEffect::addLog(eng::Node* node) {
    NvSprite* piece = takeTile(node->getPosition(), node->getColor());
    piece->runAction(eng::Sequence::create(eng::ScaleTo::create(0.5f, 0.5f),
                                           eng::CallFunc::create([this, piece] { giveBack(piece); })));
    piece->runAction(eng::FadeOut::create(0.5f));
}
