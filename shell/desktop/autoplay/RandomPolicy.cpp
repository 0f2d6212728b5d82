/*
 * Fills only the direction of the Decision, with what anyMovingDirection returns for the model.
 */
#include "RandomPolicy.h"

Policy::Decision RandomPolicy::decide(const Situation& situation) {
    Decision decision;
    decision.direction = anyMovingDirection(situation.model);
    return decision;
}
