/*
 * Maps policy names to their classes and holds the random fallback move they can share.
 */
#include "Policy.h"

#include "GreedyPolicy.h"
#include "LookaheadPolicy.h"
#include "RandomPolicy.h"

// Before C++17 a static constexpr array that is looped over by reference needs this definition
// outside the class.
constexpr BRKBackend::Straight Policy::kDirections[4];

bool Policy::isName(const std::string& name) { return name == "random" || name == "greedy" || name == "lookahead"; }

// Returns null for an unknown name; a new policy must be added both here and in isName().
std::unique_ptr<Policy> Policy::create(const std::string& name, unsigned seed) {
    if (name == "random") return std::unique_ptr<Policy>(new RandomPolicy(seed));
    if (name == "greedy") return std::unique_ptr<Policy>(new GreedyPolicy(seed));
    if (name == "lookahead") return std::unique_ptr<Policy>(new LookaheadPolicy(seed));
    return nullptr;
}

BRKBackend::Straight Policy::anyMovingDirection(const BoardModel& model) {
    BRKBackend::Straight moving[4];
    int n = 0;
    for (BRKBackend::Straight d : kDirections) {
        // A successful swipe changes the model, so each direction starts from a fresh copy.
        BoardModel copy = model;
        if (copy.swipe(d)) moving[n++] = d;
    }
    return n ? moving[draw(n)] : BRKBackend::Left;
}
