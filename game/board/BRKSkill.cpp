/*
 * Builds a skill button and keeps its display in step with a `SkillUses` record, which holds the
 * level, uses and price. The thresholds are read once in `init`; a later `setData` swaps the
 * object but does not read them again. After `applied` or `restore` changes the record,
 * `updateState` re-reads the level from the backend, refreshes the labels and decides whether the
 * button is dimmed. The backend is therefore to be set before the first update, or the king's
 * level and the gold both count as 0.
 */
#include "board/BRKSkill.h"

#include <cstdio>

#include "board/BRKBackend.h"
#include "board/BRKFont.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "services/ResourceManager.h"
#include "widgets/NvLabelImage.h"
#include "widgets/NvSprite.h"

namespace {

std::string decimal(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace

BRKSkill* BRKSkill::create(SkillType type, Obj* data, NvFrameCache* glyphs) {
    auto* skill = new BRKSkill();
    return eng::created(skill, skill->init(type, data, glyphs));
}

BRKSkill::~BRKSkill() {
    if (_data) _data->release();
}

bool BRKSkill::init(SkillType type, Obj* data, NvFrameCache* glyphs) {
    if (!NvCheckbox::init()) return false;
    setData(data);
    _skillType = type;
    char image[32];
    setType(kTypeTintOnly);
    std::snprintf(image, sizeof image, "skill%d.png", type);
    setImage(image, Normal);
    std::snprintf(image, sizeof image, "skill%d_fc.png", type);
    setImage(image, Pressed);
    ready();

    const eng::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    NvSprite* gold = NvSprite::create("icon_gold.png");
    gold->setPosition(centre + eng::Vec2(entry::scalef(-30), entry::scalef(-70)));
    gold->setScale(0.9f);
    addChild(gold, 10);
    _costLabel = createBrkFont("brk4_%c.png", glyphs);
    _costLabel->setAnchorPoint(eng::Vec2(0.f, 0.5f));
    _costLabel->setPosition(centre + eng::Vec2(entry::scalef(-6), entry::scalef(-72)));
    // No cost of 0 or more equals -1, so the first `updateRemain` writes the label even when the
    // price is 0.
    _costLabel->setTag(-1);
    addChild(_costLabel, 10);
    _lockSprite = NvSprite::create("skill_lock.png");
    _lockSprite->setPosition(centre);
    addChild(_lockSprite, 10);
    _countBadge = NvSprite::create("skill_count.png");
    _countBadge->setPosition(eng::Vec2(entry::scalef(90), entry::scalef(7)));
    // Over the button rather than under it, so the count stays readable on the full-size pictures.
    addChild(_countBadge, 10);
    _remainLabel = createBrkFont("brk4_%c.png", glyphs);
    _remainLabel->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const eng::Size& badge = _countBadge->getContentSize();
    _remainLabel->setPosition(eng::Vec2(badge.width / 2 + entry::scalef(1), badge.height / 2));
    _countBadge->addChild(_remainLabel);

    Obj* values = data ? data->at("data") : nullptr;
    const int given = values ? values->size() : 0;
    // Slots 3 and 4 take d5 and d6, while slots 5 and 6 take d3 and d4. With five values given,
    // slot 3 asks for index 5, finds 5 < 5 false and stays 0, while slot 5 still gets d3.
    for (int i = 0; i < 7; ++i) {
        // Without ratios ("data" of five) they are 0.
        const int at = BRKRules::SkillUses::kDataIndex[i];
        _uses.thres[i] = at < given ? values->getInt(at) : 0;
    }
    // Not one of the levels 0 to 3, so it marks a level not read yet.
    _uses.level = -1;
    return true;
}

void BRKSkill::updateState(bool reset) {
    if (_uses.update(_backend ? _backend->getKingLevel() : 0, reset)) playUnlock();
    const int n = _uses.level;
    updateRemain();
    _countBadge->setVisible(n != 0);
    const int gold = _backend ? _backend->getGoldShown() : 0;
    // Dimmed when locked, used up or too dear: with 150 gold shown and a price of 200 the button
    // is dimmed, with exactly 200 it is not.
    setSelected(n == 0 || _uses.remain < 1 || gold < _uses.cost);
    _lockSprite->setVisible(n == 0);
}

void BRKSkill::updateRemain() {
    // The tag remembers the price last written, so the text is set again only when the price
    // differs.
    if (_costLabel->getTag() != _uses.cost) {
        _costLabel->setString(decimal(_uses.cost));
        _costLabel->setTag(_uses.cost);
    }
    _remainLabel->setString(decimal(_uses.remain));
}

void BRKSkill::applied() {
    // With a base cost of 50, the first use takes the count from 0 to 1 and the price from 50 to
    // 100.
    _uses.applied();
    // The gold was paid before this use was counted: the dimmed state follows the uses and price now in force.
    updateState(false);
}

void BRKSkill::restore(int level, int count, int remain, int baseCost) {
    _uses.level = level;
    _uses.count = count;
    _uses.remain = remain;
    _uses.baseCost = baseCost;
    // The price is not passed in but follows from the count: base cost 100 after two uses gives
    // 300.
    _uses.cost = baseCost * (count + 1);
    // Levels 2 and 3 share the high ratio; level 1 and a locked skill get the low one.
    _uses.ratio = static_cast<float>(level > 1 ? _uses.thres[BRKRules::SkillUses::kRatioHigh]
                                               : _uses.thres[BRKRules::SkillUses::kRatioLow]);
    updateState(false);
}

void BRKSkill::playUnlock() {
    eng::SkeletonAnimation* effect = ResourceManager::getInstance()->getSkeleton("skill_unlock");
    if (!effect) return;
    effect->setPosition(eng::Vec2(getContentSize().width / 2, getContentSize().height / 2));
    effect->setAnimation(0, "3block", false);
    // Removed through an action: the listener runs inside the effect's own update.
    effect->setCompleteListener([effect](eng::TrackEntry*) { effect->runAction(eng::RemoveSelf::create()); });
    addChild(effect, kUnlockZ);
}

BRKSkill* BRKSkill::setBackend(BRKBackend* backend) {
    _backend = backend;
    return this;
}

BRKSkill* BRKSkill::setData(Obj* data) {
    // Retained before the old one is released, so that setting the same object again cannot free
    // it in between.
    if (data) data->retain();
    if (_data) _data->release();
    _data = data;
    return this;
}
