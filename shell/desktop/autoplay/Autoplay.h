// brick-rampart --autoplay: plays complete normal games on the real board headless with one policy, checks after
// every turn that the board kept its rules (numbers never negative, grid and tiles agree, the turn did what the
// rules predict), and reports each game, the summary, an optional JSON document and a per-swipe trace. With
// --rules-only the same policy plays on the rules alone (RulesGame) and only the reports remain.
// Main thread only; one per process.
#pragma once

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "AutoplayOptions.h"
#include "BoardPlayer.h"
#include "BoardSnapshot.h"
#include "HeadlessGame.h"
#include "Policy.h"
#include "RulesGame.h"
#include "RunReport.h"

class Autoplay {
public:
    // The whole command; `assets` is the built assets folder. Returns the exit code.
    static int main(int argc, char** argv, const std::string& assets);

    explicit Autoplay(const AutoplayOptions& options);
    bool start(const std::string& assets, std::string* error);
    // One complete game: on the rules alone with --rules-only; else from "retry" on the last game-over popup (the board
    // screen starts the first) to its own.
    GameRecord playGame();

    RunFigures& getFigures() { return _figures; }
    // Null with --rules-only.
    BoardPlayer* getPlayer() const { return _player.get(); }
    // The first fault or mismatch met, for the message.
    const std::string& getFirstProblem() const { return _firstProblem; }
    // The record of the game played last.
    const BRKRecord& getRecord() const;
    // Writes the last game's record as the `number`-th into the --record folder; false when it could not.
    bool writeRecord(int number);
    // Writes out and closes the trace; false when any of it could not be written.
    bool closeTrace();

private:
    Policy::Situation situationOf(BRKBackend* board, const bool refused[]) const;
    // Answers the prompts after a game and taps "retry" on the game-over popup.
    void startNextGame();
    // One swipe; false when it moved nothing.
    bool takeTurn(BRKBackend::Straight d, const BoardModel& model);
    void check(const BoardSnapshot& before, const BoardSnapshot& after, const BoardModel& predicted,
               const BoardModel::Turn& turn, int spawn);
    void problem(int& counter, const std::string& what);
    void writeTrace(BRKBackend::Straight d, const BoardSnapshot& before, const BoardSnapshot& after, int spawn,
                    const char* loss);

    AutoplayOptions _options;
    HeadlessGame _game;
    std::unique_ptr<BoardPlayer> _player;
    std::unique_ptr<RulesGame> _rules;  // with --rules-only, in place of the board
    std::unique_ptr<Policy> _policy;
    TileIds _ids;
    std::ofstream _trace;
    RunFigures _figures;
    std::string _firstProblem;
    bool _fresh = true;
    int _turns = 0;
    unsigned _itemKinds = 0;
};
