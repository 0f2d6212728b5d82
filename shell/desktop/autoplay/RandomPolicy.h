// The random player: any swipe that moves something, drawn uniformly; never a skill. The baseline the others
// are measured against. One thread at a time.
#pragma once

#include "Policy.h"

class RandomPolicy : public Policy {
public:
    explicit RandomPolicy(unsigned seed) : Policy(seed) {}
    Decision decide(const Situation& situation) override;
};
