// How an autoplay player chooses: given the board as a model and what each skill button offers, a swipe or a
// skill. "random", "greedy" and "lookahead" are made by name; each owns its random generator, seeded by the run,
// so the game's own random draws stay the board's. Plain code; one thread at a time.
#pragma once

#include <memory>
#include <random>
#include <string>

#include "BoardModel.h"

class Policy {
public:
    static constexpr int kSkills = 4;

    // What a skill button offers now: usable means unlocked, with uses left and affordable.
    struct SkillOffer {
        bool usable = false;
        int cost = 0;
        int amount = 0;  // the castle boost's strength at this level
    };
    struct Situation {
        BoardModel model;
        SkillOffer skills[kSkills];
    };
    struct Decision {
        int skill = -1;  // a skill to use, or -1 for a swipe
        BRKBackend::Straight direction = BRKBackend::Left;
    };

    static std::unique_ptr<Policy> create(const std::string& name, unsigned seed);
    static bool isName(const std::string& name);
    virtual ~Policy() = default;

    virtual Decision decide(const Situation& situation) = 0;

protected:
    explicit Policy(unsigned seed) : _random(seed) {}
    // A uniformly drawn direction that moves something; Left when none does.
    BRKBackend::Straight anyMovingDirection(const BoardModel& model);
    int draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_random); }

    static constexpr BRKBackend::Straight kDirections[4] = {BRKBackend::Left, BRKBackend::Right, BRKBackend::Up,
                                                            BRKBackend::Down};

private:
    std::mt19937 _random;
};
