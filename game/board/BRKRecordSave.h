// The record of the normal game in progress, kept beside the saved game so that a game taken up again after a
// quit or a kill goes on recorded: "game.brkrec" in the writable folder, the record so far (its result is the game
// as it stood), the game stream's state, the player's king level and experience and the check of the saved game's
// bytes it goes with, handed to the save writer at the moments the saved game is. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/BRKRecord.h"

class BRKRecordSave {
public:
    static constexpr const char* kFile = "game.brkrec";
    static constexpr uint8_t kVersion = 1;

    // What goes with the record so far.
    struct State {
        uint64_t stream = 0;  // the game stream (BRKRandom::getState)
        uint32_t game = 0;    // gameCheck of the saved game written with it
        int kingLevel = 1;
        int kingExp = 0;
    };

    // The check that ties a kept record to the bytes of the saved game ("brkgame.dat") of the same turn.
    static uint32_t gameCheck(const std::string& gameBytes);

    static std::string encode(const BRKRecord& record, const State& state);
    // False with the reason for anything but a whole record in progress of this version.
    static bool decode(const void* bytes, size_t size, BRKRecord* record, State* state, std::string* why);

    // Hands the bytes to the save writer.
    static void write(const BRKRecord& record, const State& state);
    // No record in progress any more (an empty file, written in order with the saves before it).
    static void clear();
    // The kept record; false with the reason when there is none or it cannot be read.
    static bool load(BRKRecord* record, State* state, std::string* why);

    static std::string path();
};
