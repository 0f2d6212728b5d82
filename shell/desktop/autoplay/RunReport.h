// What an autoplay run reports: one record per game, the table printed as the games end, the summary (median,
// mean, least and most of every figure, losses by cause) and the one JSON document of --json, with the run's
// speed, memory and file-descriptor figures beside it. Plain data; one thread.
#pragma once

#include <string>
#include <vector>

struct GameRecord {
    int turns = 0;
    double gameSeconds = 0;
    int score = 0;
    int level = 1;
    int gold = 0;  // earned by joins in this game
    std::string loss;
    int skills = 0;
    int skillUses[4] = {};  // by skill index
    int skillsOpen = 0;     // skills unlocked when the game ended
    int kingLevel = 1;
    int goldSpent = 0;
    int itemKinds = 0;  // how many of the seven item kinds appeared on the board
};

struct RunFigures {
    std::string policy;
    long seed = 0;
    long frames = 0;
    double wallSeconds = 0;
    long peakRssKb = 0;
    long rssKbAfter50 = 0;  // 0 when the run had fewer games
    long rssKbEnd = 0;
    int fdsAfter50 = 0;  // 0 when the run had fewer games
    int fdsEnd = 0;
    int mismatches = 0;  // turns where the board did not do what the model of its rules predicted
    int faults = 0;      // negative numbers, or grid and tiles that disagree
};

class RunReport {
public:
    void add(const GameRecord& game) { _games.push_back(game); }
    const std::vector<GameRecord>& games() const { return _games; }

    static std::string tableHeader();
    static std::string tableRow(int number, const GameRecord& game);
    std::string summaryText(const RunFigures& figures) const;
    std::string json(const RunFigures& figures) const;

private:
    std::vector<GameRecord> _games;
};
