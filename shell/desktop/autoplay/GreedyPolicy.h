// The greedy player: the swipe whose own turn gains the most score, gold counting as a tie-break, ties drawn
// at random; never a skill and never a thought of the battle that follows. One thread at a time.
#pragma once

#include "Policy.h"

class GreedyPolicy : public Policy {
public:
    explicit GreedyPolicy(unsigned seed) : Policy(seed) {}
    Decision decide(const Situation& situation) override;
};
