// The experience bar of the board (game level and king level): animates to a level's fill and, when the level
// rises, fills to the end, plays its break effects, drops to empty and rises to the new fill. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "eng/base/Ref.h"
#include "widgets/NvProgress.h"

namespace eng {
class SkeletonAnimation;
}

class BRKProgress : public NvProgress {
public:
    using Effects = std::vector<eng::RefPtr<eng::SkeletonAnimation>>;

    static BRKProgress* create(const std::string& frame, const std::string& background);
    bool init(const std::string& frame, const std::string& background);

    virtual const Effects& getBreakEffect() { return _breakEffects; }
    virtual BRKProgress* setBreakEffect(const Effects& effects);

    // At once, without break effects.
    void reset(int level, float percent);
    void setValue(int level, float percent);

    int getBarLevel() const { return _barLevel; }
    // Filling to the end of a level it is leaving, until the break.
    bool isBreaking() const { return _breaking; }

protected:
    BRKProgress();
    ~BRKProgress() override;

private:
    void checkForRun();
    void onBreak();

    int _barLevel = 0;
    int _targetLevel = 0;
    float _targetPercent = 0.f;
    bool _breaking = false;
    Effects _breakEffects;
};
