// The leaderboard: "leaderboard/submit" (POST, form body: player, score and record, the game's record in
// base64url) keeps the player's best score only when the record, played again on the rules by the verifier
// program (brick-rampart --verify), is whole and gives exactly that score; anything else is refused with the
// reason. "leaderboard/top" answers every kept score, best first. Handlers run on the server's threads; the board
// is locked.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>

namespace devserver {

struct LeaderboardSettings {
    // The game program that verifies records; empty: every score is refused.
    std::string verifier;
};

class LeaderboardRoutes {
public:
    // A record larger than this is not one; its base64url text is a third larger.
    static constexpr size_t kMaxRecordBytes = 64 * 1024;
    static constexpr size_t kMaxPlayer = 40;

    explicit LeaderboardRoutes(LeaderboardSettings settings = LeaderboardSettings());
    void install(httplib::Server& server);

    struct Verdict {
        bool valid = false;
        long long score = 0;
        std::string reason;
    };
    // Runs the verifier on `record` (its bytes).
    Verdict verify(const std::string& record) const;

private:
    void submit(const httplib::Request& req, httplib::Response& res);
    void top(const httplib::Request& req, httplib::Response& res);

    LeaderboardSettings _settings;
    mutable std::mutex _lock;
    std::map<std::string, long long> _best;
};

}  // namespace devserver
