// The run's JSON document: one entry per game with the named fields, and a summary whose medians and loss
// counts follow the games.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "RunReport.h"

namespace {

// Builds a record from the four figures the summary checks vary; the rest are the same for every
// game, so a test should not look to them to tell games apart.
GameRecord game(int turns, double seconds, int score, const char* loss) {
    GameRecord g;
    g.turns = turns;
    g.gameSeconds = seconds;
    g.score = score;
    g.level = 2;
    g.gold = 10;
    g.loss = loss;
    g.skills = 1;
    g.kingLevel = 3;
    return g;
}

TEST(RunReportTest, TheJsonDocumentNamesEveryFieldAndSummarisesTheGames) {
    RunReport report;
    // The turns are added out of order, 10, 40, 20, 30, so a median taken without sorting would be
    // (40 + 20) / 2 = 30. Sorted, the middle two are 20 and 30, which gives 25.
    report.add(game(10, 5.5, 100, "no_move_remain"));
    report.add(game(40, 20.0, 24632050, "castle_score_zero"));
    report.add(game(20, 10.0, 300, "no_move_remain"));
    report.add(game(30, 15.0, 200, "no_move_remain"));
    RunFigures figures;
    figures.policy = "greedy";
    rapidjson::Document d;
    d.Parse(report.json(figures).c_str());
    ASSERT_FALSE(d.HasParseError());
    ASSERT_EQ(d["games"].Size(), 4u);
    // Games are listed in the order they were added, so the first entry is the one of 5.5 seconds.
    const rapidjson::Value& first = d["games"][0];
    for (const char* key : {"turns", "game_seconds", "score", "level", "gold", "loss", "skills", "king_level"})
        EXPECT_TRUE(first.HasMember(key)) << key;
    EXPECT_DOUBLE_EQ(first["game_seconds"].GetDouble(), 5.5);
    const rapidjson::Value& summary = d["summary"];
    EXPECT_DOUBLE_EQ(summary["turns"]["median"].GetDouble(), 25) << "the middle two of an even count";
    // Eight digits are more than the six a stream prints by default, so a shortened form would
    // fail here.
    EXPECT_DOUBLE_EQ(summary["score"]["max"].GetDouble(), 24632050) << "large figures keep every digit";
    EXPECT_DOUBLE_EQ(summary["score"]["min"].GetDouble(), 100);
    EXPECT_EQ(summary["loss"]["no_move_remain"].GetInt(), 3);
    EXPECT_EQ(summary["loss"]["castle_score_zero"].GetInt(), 1);
}

}  // namespace
