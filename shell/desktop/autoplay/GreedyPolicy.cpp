/*
 * Tries each direction on its own copy of the model and keeps the ones that share the highest
 * gain.
 */
#include "GreedyPolicy.h"

Policy::Decision GreedyPolicy::decide(const Situation& situation) {
    BRKBackend::Straight best[4];
    int bestCount = 0;
    // Below zero, so a swipe that moves tiles but earns nothing can still be chosen.
    long bestGain = -1;
    for (BRKBackend::Straight d : kDirections) {
        BoardModel copy = situation.model;
        BoardModel::Turn turn;
        if (!copy.swipe(d, &turn)) continue;
        // Score first; gold only breaks ties between equal scores.
        const long gain = static_cast<long>(turn.score) * 100000 + turn.gold;
        if (gain > bestGain) {
            bestGain = gain;
            bestCount = 0;
        }
        if (gain == bestGain) best[bestCount++] = d;
    }
    Decision decision;
    // With no moving swipe the default Left stands; draw() needs at least one candidate.
    if (bestCount) decision.direction = best[draw(bestCount)];
    return decision;
}
