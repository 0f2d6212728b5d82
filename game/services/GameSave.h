// The game in progress, kept so that a game cut short (the app quit or killed) goes on at the next start:
// "brkgame.dat" in the writable folder, beside and apart from the progress file, handed to the save writer
// after every turn. A file that is damaged, foreign or from another version is ignored with one log line.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

class GameSave {
public:
    static constexpr const char* kFile = "brkgame.dat";
    static constexpr int kCells = 20;
    static constexpr int kCharacters = 4;
    static constexpr int kSkills = 4;
    // A cell without a tile.
    static constexpr int32_t kEmpty = -1;

    struct Skill {
        int level = -1;
        int count = 0;
        int remain = 0;
        int baseCost = 0;
    };
    struct State {
        int level = 1;
        int gameExp = 0;
        int score = 0;
        int numbers[kCharacters] = {};
        // Tile IDs at index col x 4 + row, kEmpty where there is none.
        int32_t cells[kCells] = {};
        int32_t next = 0;
        Skill skills[kSkills];
    };

    // The bytes of the file, and back: false (with `why` filled) for anything this version did not write or
    // that the game could not play.
    static std::string encode(const State& state);
    static bool decode(const std::string& bytes, State& state, std::string& why);

    // Hands the state to the save writer.
    static void write(const State& state);
    // No game in progress any more (an empty file, written in order with the saves before it).
    static void clear();
    // The saved game, if there is one that can be played.
    static bool load(State& state);

    static std::string path();
};
