// The leaderboard takes a score only with a record that the game program verifies to exactly that score.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "DevServerTestSupport.h"
#include "data/entry.h"

namespace {

// The program under test serves both ends: it plays and records the games here, and it is handed
// to the server as the verifier.
const std::string kGame = std::string(BRK_BINARY_DIR) + "/brick-rampart";

// One rules-only game's record and the score the game program reports for it.
struct Game {
    std::string record;
    // Stays -1 when no output line parses as a result, which the test's check for a score above 0
    // then catches.
    long score = -1;
};

// Runs one seeded game in a shell and returns its record file with the score it printed. A failed
// run yields an empty record or a score of -1, so the caller checks both before using them.
Game recordedGame(const std::string& folder, int seed) {
    const std::string dir = folder + "/r" + std::to_string(seed);
    const std::string command = "'" + kGame + "' --autoplay 1 --seed " + std::to_string(seed) +
                                " --rules-only --record '" + dir + "' 2>/dev/null";
    Game game;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return game;
    char line[256];
    while (fgets(line, sizeof line, pipe)) {
        int number = 0, turns = 0, score = 0;
        double seconds = 0;
        // The line counts only if all four fields parse and the game number is 1, so headings and
        // other output are passed over.
        if (std::sscanf(line, "%d %d %lf %d", &number, &turns, &seconds, &score) == 4 && number == 1)
            game.score = score;
    }
    // Waits for the program to exit, so the record file is complete before it is read below.
    pclose(pipe);
    std::ifstream in(dir + "/game-0001.brkrec", std::ios::binary);
    game.record.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return game;
}

// Base64url text needs no percent-escaping in a form body. The player goes in as it stands, so it
// must hold no reserved characters such as & or +.
std::string form(const std::string& player, long score, const std::string& record) {
    return "player=" + player + "&score=" + std::to_string(score) + "&record=" + entry::encodeBase64Url(record);
}

// Falls back to the raw body when the answer has no JSON error, so a failed expectation still
// shows what came back.
std::string errorOf(const devtest::Answer& a) {
    return a.json.IsObject() && a.json.HasMember("error") ? a.json["error"].GetString() : a.body;
}

TEST(LeaderboardRoutes, AVerifiedScoreIsKeptAndForgedOrForeignOnesAreRefusedWithAReason) {
    brktest::TempFolder folder("brk-leaderboard");
    const Game game = recordedGame(folder.path(), 6);
    ASSERT_FALSE(game.record.empty());
    ASSERT_GT(game.score, 0);
    devserver::DevServerOptions options;
    options.leaderboard.verifier = kGame;
    devtest::RunningServer server(options);

    devtest::Answer kept = server.post("/leaderboard/submit", form("ann", game.score, game.record));
    ASSERT_EQ(kept.status, 200) << kept.body;
    EXPECT_EQ(kept.json["best"].GetInt64(), game.score);

    std::string changed = game.record;
    // Flips a single bit in the middle of the record, keeping its length, so the refusal must come
    // from the contents. The record was checked to be non-empty above, which keeps the index
    // valid.
    changed[changed.size() / 2] ^= 0x04;
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* reason;
    } cases[] = {
        {"a higher score than its record", form("bob", game.score + 10, game.record), 422, "its record gives"},
        {"one byte changed", form("bob", game.score, changed), 422, "refused"},
        {"no record", "player=bob&score=100", 400, "only with its game record"},
        {"not base64url", "player=bob&score=100&record=%2B%2F", 400, "base64url"},
        {"no player", form("", game.score, game.record), 400, "player"},
    };
    for (const Case& c : cases) {
        devtest::Answer a = server.post("/leaderboard/submit", c.body);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
        EXPECT_NE(errorOf(a).find(c.reason), std::string::npos) << c.what << ": " << a.body;
    }

    devtest::Answer top = server.get("/leaderboard/top");
    ASSERT_EQ(top.status, 200);
    // Five refused posts lie between ann's and this request; one entry left shows that none of
    // them was stored, bob's included.
    ASSERT_EQ(top.json["scores"].Size(), 1u) << top.body;
    EXPECT_STREQ(top.json["scores"][0]["player"].GetString(), "ann");
    EXPECT_EQ(top.json["scores"][0]["score"].GetInt64(), game.score);
}

TEST(LeaderboardRoutes, WithoutAVerifierEveryScoreIsRefused) {
    devtest::RunningServer server;
    devtest::Answer a = server.post("/leaderboard/submit", "player=ann&score=5&record=QlJLUg");
    EXPECT_EQ(a.status, 422);
    EXPECT_NE(errorOf(a).find("no verifier"), std::string::npos) << a.body;
}

}  // namespace
