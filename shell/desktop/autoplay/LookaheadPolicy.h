// The thinking player: searches three swipes ahead on the model (without the unknown spawns), valuing score,
// gold, free cells and the castle's safety, and heavily avoiding a lost game; before a swipe it weighs each
// usable skill by the same search against its price in gold. One thread at a time.
#pragma once

#include "Policy.h"

class LookaheadPolicy : public Policy {
public:
    explicit LookaheadPolicy(unsigned seed) : Policy(seed) {}
    Decision decide(const Situation& situation) override;

    // The value of the best line of play from `model`, `depth` swipes deep.
    double search(const BoardModel& model, int depth) const;

private:
    double afterSkill(const BoardModel& model, int skill, int amount) const;
    double standing(const BoardModel& model) const;
};
