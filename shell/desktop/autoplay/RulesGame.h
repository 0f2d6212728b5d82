// A whole normal game on the rules alone, for tuning: the board's model (slide, joins, items, line clears, the
// battle cycle, level) plus what the board adds around a swipe: the starting tiles, the spawn with its next
// tile, the loss checks, gold, the king's experience and the four skills with their uses and prices. No node,
// no frame, no sound; the random draws come from a game stream, as the board's. Main thread (the progress lives
// in ConfigManager).
#pragma once

#include "BoardModel.h"
#include "Policy.h"
#include "RunReport.h"
#include "board/BRKRandom.h"
#include "board/BRKRecord.h"

class Obj;

class RulesGame {
public:
    RulesGame();
    // Plays one game with `policy` from a fresh board to its loss.
    GameRecord play(Policy& policy);
    // The record of the last game played.
    const BRKRecord& getRecord() const { return _record; }

    // Plays `record` again from its seed and starting progress: false with the reason at the first move the rules
    // turn down, or when the moves run out before the loss; `result` gets what the moves came to either way.
    bool replay(const BRKRecord& record, BRKRecord::Result* result, std::string* fault);
    // The record's loss, as the autoplay names it.
    static const char* lossName(int ending);

private:
    void start(uint32_t seed);
    BRKRecord::Result result() const;
    Policy::Situation situation(const bool refused[]) const;
    // One swipe that moves; the turn's close (spawn, loss checks) included.
    void swipe(BRKBackend::Straight d);
    // The skill's effect and payment; false when the board turns it down.
    bool useSkill(int index);
    void closeTurn(bool spawn);
    void addTile(int kind, int cell);
    void addScore(int delta);
    void addGold(int delta);
    void refreshSkills(bool reset);
    void seeItems();

    BRKRandom _random;  // the game stream
    BRKRecord _record;
    BoardModel _model;
    Obj* _movable = nullptr;
    Obj* _appear = nullptr;
    BRKRules::SkillUses _skills[Policy::kSkills];
    int _next = 0;
    int _score = 0;
    int _gold = 0;
    int _kingLevel = 1;
    const char* _loss = nullptr;
    int _turns = 0;
    unsigned _seen = 0;
};
