// One of the four battle characters (castle with its king, dragon, human troops, catapult): its strength
// number and label, the skeleton figures that draw it and follow its level, its state animations, the hit box
// projectiles test against, and the fire callback its attack animations trigger. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eng/base/Ref.h"
#include "eng/scene/Node.h"
#include "widgets/NvLabelImage.h"

namespace eng {
class SkeletonAnimation;
}
class NvFrameCache;

class BRKCharacter : public eng::Node {
public:
    // Equal to the tile kinds 0-3.
    enum Type { Castle = 0, Dragon = 1, Human = 2, Catapult = 3 };
    enum State { Idle = 0, Attack = 1, Hurt = 2, Die = 3, HurtThunder = 4, KingAttack = 5, KingAttackThunder = 6 };
    static constexpr int kTypes = 4;
    using FireCallback = std::function<void(const eng::Vec2& position, int figure)>;

    static void preload();
    static BRKCharacter* create(Type type);
    static const char* getTypeName(Type type);

    bool init() override;
    virtual NvFrameCache* getLabelCache() { return _labelCache; }
    virtual BRKCharacter* setLabelCache(NvFrameCache* cache);
    virtual Type getType() { return _type; }
    virtual int getNumber() { return _number; }
    virtual const FireCallback& getOnFire() { return _onFire; }
    virtual BRKCharacter* setOnFire(FireCallback callback);

    void setUpgradeThres(int low, int high);
    int calcLevel() const;
    void setNumber(int n);
    // Clamped at 0; a gain flashes the light unless quiet.
    void modifyNumber(int delta, bool quiet);

    void showAnimation(int count);
    void updateLevel(bool animated);
    void runUpgradeEffect(int newLevel, int oldLevel);
    void setState(int state);
    void resetAnim();
    void troopRun();
    eng::Vec2 randomTarget() const;
    bool contain(const eng::Vec2& point) const;

    eng::SkeletonAnimation* getLight();
    NvLabelImage* getLabel();

    int getLevel() const { return _level; }
    int getState() const { return _state; }
    double getStateTime() const { return _stateTime; }
    const eng::Rect& getHitBox() const { return _hitBox; }
    int getUpgradeLow() const { return _upgradeLow; }
    int getUpgradeHigh() const { return _upgradeHigh; }
    const std::vector<eng::RefPtr<eng::SkeletonAnimation>>& getFigures() const { return _figures; }
    eng::SkeletonAnimation* getUpgradeEffect() const { return _upgradeEffect; }

protected:
    explicit BRKCharacter(Type type);
    ~BRKCharacter() override;

private:
    // The animation of `state` for this type at the current level ("lv%d_%s" for the castle).
    std::string animationName(int state) const;
    void fire(int figure);
    void computeHitBox(int count);

    eng::RefPtr<eng::SkeletonAnimation> _light;
    int _level = -1;
    int _state = Idle;
    double _stateTime = 0.;
    eng::RefPtr<NvLabelImage> _label;
    std::vector<eng::RefPtr<eng::SkeletonAnimation>> _figures;
    eng::Rect _hitBox;
    int _upgradeLow = 1000;
    int _upgradeHigh = 1000;
    eng::SkeletonAnimation* _upgradeEffect = nullptr;  // a child once needed
    NvFrameCache* _labelCache = nullptr;
    Type _type;
    int _number = 0;
    FireCallback _onFire;
};
