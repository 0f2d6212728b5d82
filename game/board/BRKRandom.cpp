/*
 * Steps a 48-bit state by multiply and add, and hands out game seeds from a stream kept apart from
 * presentation draws. seedRun sets up everything from one number; nextGameSeed then gives that
 * number once and drawn ones afterwards.
 */
#include "board/BRKRandom.h"

#include <cstdlib>

namespace {

// The 48-bit linear congruential generator of POSIX's rand48 family, so a seed draws the same numbers on every
// platform and library.
constexpr uint64_t kMultiplier = 0x5DEECE66Dull, kIncrement = 0xB;

struct GameSeeds {
    BRKRandom stream;
    uint32_t first = 0;
    bool firstTaken = false;
};

GameSeeds& gameSeeds() {
    static GameSeeds seeds;
    return seeds;
}

}  // namespace

// The seed fills the upper 32 bits above the fixed low word that srand48 uses too.
void BRKRandom::reseed(uint32_t seed) { _state = (static_cast<uint64_t>(seed) << 16) | 0x330E; }

long BRKRandom::next() {
    // The product may wrap at 64 bits without harm, as only the low 48 are kept.
    _state = (kMultiplier * _state + kIncrement) & BRKRandom::kStateMask;
    return static_cast<long>(_state >> 17);
}

double BRKRandom::unit() {
    next();
    // Uses all 48 bits, which a double holds exactly, so the result stays below 1.
    return static_cast<double>(_state) / static_cast<double>(1ull << 48);
}

void BRKRandom::seedGames(uint32_t seed) {
    GameSeeds& seeds = gameSeeds();
    seeds.stream.reseed(seed);
    seeds.first = seed;
    seeds.firstTaken = false;
}

uint32_t BRKRandom::nextGameSeed() {
    GameSeeds& seeds = gameSeeds();
    if (!seeds.firstTaken) {
        seeds.firstTaken = true;
        return seeds.first;
    }
    return static_cast<uint32_t>(seeds.stream.next());
}

BRKRandom& BRKRandom::presentation() {
    static BRKRandom stream;
    return stream;
}

void BRKRandom::seedRun(uint32_t seed) {
    srand48(static_cast<long>(seed));
    seedGames(seed);
    presentation().reseed(seed);
}
