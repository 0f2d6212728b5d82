// brick-rampart --verify FILE [--json]: reads a game record and plays it again on the rules alone, for a fresh
// player given the record's starting gold and experience, then prints the turns, score, level, gold and cause of
// loss. Status 0 when the record is whole and its moves give what it claims, 1 when it is damaged, foreign or
// does not add up (the reason is printed), 2 for a bad command line. Main thread only; one per process.
#pragma once

#include <string>

#include "board/BRKRecord.h"

class RecordCheck {
public:
    static bool requested(int argc, char** argv);
    // `assets` is the built assets folder. Returns the exit status.
    static int main(int argc, char** argv, const std::string& assets);

    struct Verdict {
        bool readable = false;    // a whole record of this version
        bool consistent = false;  // its moves are legal, end with the loss and give what it claims
        std::string reason;       // why not, when not
        BRKRecord record;
        BRKRecord::Result replayed;
    };
    // Reads and replays the record at `path`, or the record in `bytes`, on the configuration already loaded
    // and the progress singleton of a fresh player.
    static Verdict checkFile(const std::string& path);
    static Verdict checkBytes(const std::string& bytes);
    static Verdict checkRecord(const BRKRecord& record);
    static std::string text(const Verdict& verdict);
    static std::string json(const Verdict& verdict);
};
