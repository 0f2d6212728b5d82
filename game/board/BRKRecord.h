// The record of one normal game: its seed, the player's gold, king level and experience and the skills' base
// prices (which carry over from the game before) when it started, every move (a
// swipe, a skill used, video gold credited) with the turn it came before, and what the game came to. Its file is
// a small versioned binary with a check word; reading one that is damaged, cut short or of another kind fails
// with the reason. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BRKRecord {
public:
    static constexpr const char* kLastFile = "last.brkrec";
    static constexpr const char* kBestFile = "best.brkrec";
    static constexpr uint8_t kVersion = 1;
    // Far beyond any game; a longer record, or a larger file, is not one of ours.
    static constexpr int kMaxMoves = 1 << 20;
    static constexpr long kMaxFileBytes = 8L << 20;

    enum Kind { Swipe = 0, Skill = 1, VideoGold = 2 };
    struct Move {
        int turn = 0;  // the swipes before this move
        Kind kind = Swipe;
        int value = 0;  // a swipe's direction (BRKBackend::Straight), a skill's index, the gold credited
        bool operator==(const Move& o) const { return turn == o.turn && kind == o.kind && value == o.value; }
    };
    // How a game ended (BRKBackend::Ending: 1 the castle fell, 2 no move left).
    struct Result {
        int turns = 0, score = 0, level = 1, gold = 0, ending = 0;
        bool operator==(const Result& o) const {
            return turns == o.turns && score == o.score && level == o.level && gold == o.gold && ending == o.ending;
        }
    };

    void begin(uint32_t seed, int gold, int kingLevel, int kingExp);
    static constexpr int kSkills = 4;
    void setSkillCost(int index, int baseCost) { _skillCosts[index] = baseCost; }
    void addSwipe(int direction);
    void addSkill(int index);
    void addVideoGold(int amount);
    void finish(const Result& result);

    uint32_t getSeed() const { return _seed; }
    int getStartGold() const { return _startGold; }
    int getStartKingLevel() const { return _startKingLevel; }
    int getStartKingExp() const { return _startKingExp; }
    int getSkillCost(int index) const { return _skillCosts[index]; }
    const std::vector<Move>& getMoves() const { return _moves; }
    const Result& getResult() const { return _result; }
    int getTurns() const { return _turns; }

    std::string encode() const;
    // False with the reason when `bytes` is not a whole record of this version.
    static bool decode(const void* bytes, size_t size, BRKRecord* record, std::string* error);
    // Reads the file at `path` (a path of the caller's choosing) and decodes it.
    static bool readFile(const std::string& path, BRKRecord* record, std::string* error);

    // The direction's index in a record (0-3), or -1 for none.
    static int directionIndex(int direction);

private:
    void add(Kind kind, int value);

    uint32_t _seed = 0;
    int _startGold = 0;
    int _startKingLevel = 1;
    int _startKingExp = 0;
    int _skillCosts[kSkills] = {};
    int _turns = 0;
    std::vector<Move> _moves;
    Result _result;
};
