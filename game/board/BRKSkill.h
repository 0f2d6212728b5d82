// One of the four skill buttons on the board's HUD: its level from the king's level, its uses left in this game,
// the price of its next use (base cost x uses so far + 1) and the strength factor, with the lock, the uses badge
// and the price label. The board owns the click flow and the effects. Main thread only.
#pragma once

#include "board/BRKRules.h"
#include "widgets/NvCheckbox.h"

namespace eng {
class SkeletonAnimation;
}
class BRKBackend;
class NvFrameCache;
class NvLabelImage;
class NvSprite;
class Obj;

class BRKSkill : public NvCheckbox {
public:
    using SkillType = int;
    static constexpr int kUnlockZ = 10;

    // `data` is the skill's configuration object {"name", "description", "data": [d0..d4, d5, d6]}.
    static BRKSkill* create(SkillType type, Obj* data, NvFrameCache* glyphs);
    ~BRKSkill() override;

    // Re-reads the level from the board's king level; `reset` starts a game's uses and price afresh.
    void updateState(bool reset);
    // The price and uses labels.
    void updateRemain();
    // One use paid: a use fewer, the next one dearer.
    void applied();
    // A kept game's uses and price, then the level and display re-read as after any change.
    void restore(int level, int count, int remain, int baseCost);
    // The i-th stored threshold: d0, d1, d2, d5, d6, d3, d4.
    int getThres(int i) const { return _uses.thres[i]; }

    SkillType getSkillType() const { return _skillType; }
    virtual int getLevel() { return _uses.level; }
    virtual int getCost() { return _uses.cost; }
    virtual float getRatio() { return _uses.ratio; }
    virtual int getRemain() { return _uses.remain; }
    virtual BRKBackend* getBackend() { return _backend; }
    virtual BRKSkill* setBackend(BRKBackend* backend);
    virtual Obj* getData() { return _data; }
    virtual BRKSkill* setData(Obj* data);
    int getCount() const { return _uses.count; }
    int getBaseCost() const { return _uses.baseCost; }
    const BRKRules::SkillUses& getUses() const { return _uses; }
    NvSprite* getLockSprite() const { return _lockSprite; }
    NvSprite* getCountBadge() const { return _countBadge; }
    NvLabelImage* getRemainLabel() const { return _remainLabel; }
    NvLabelImage* getCostLabel() const { return _costLabel; }

protected:
    BRKSkill() = default;
    using NvCheckbox::init;
    bool init(SkillType type, Obj* data, NvFrameCache* glyphs);

private:
    void playUnlock();

    SkillType _skillType = 0;
    NvSprite* _lockSprite = nullptr;       // child
    NvSprite* _countBadge = nullptr;       // child
    NvLabelImage* _remainLabel = nullptr;  // child of the badge
    NvLabelImage* _costLabel = nullptr;    // child; its tag is the cost shown
    BRKRules::SkillUses _uses;
    BRKBackend* _backend = nullptr;  // the owner, which outlives its skills
    Obj* _data = nullptr;            // retained
};
