// Random numbers in two streams. What decides a game (its starting tiles, each spawned kind and cell, a skill's
// target cell) draws from the game's own stream, seeded when the game starts, so a game follows from its seed and
// its moves alone; what only shows (explosions, aim, idle variety) draws from the presentation stream, however
// many frames draw it. Main thread only.
#pragma once

#include <cstdint>

class BRKRandom {
public:
    // The generator's 48 bits.
    static constexpr uint64_t kStateMask = (1ull << 48) - 1;

    explicit BRKRandom(uint32_t seed = 0) { reseed(seed); }
    void reseed(uint32_t seed);
    // 0 to 2^31 - 1.
    long next();
    // [0, 1).
    double unit();
    // Where the stream stands, and back to it: a stream set to another's state draws what that one draws next.
    uint64_t getState() const { return _state; }
    void setState(uint64_t state) { _state = state & kStateMask; }

    // Game seeds from now on: the next game gets `seed` itself, each game after it one drawn from that seed.
    static void seedGames(uint32_t seed);
    static uint32_t nextGameSeed();
    static BRKRandom& presentation();
    // A run's random numbers from one seed: the C library's, the game seeds and the presentation stream.
    static void seedRun(uint32_t seed);

private:
    uint64_t _state = 0;
};
