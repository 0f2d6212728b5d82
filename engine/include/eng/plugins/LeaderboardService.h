// The leaderboard service the game talks to: sign-in with a connection status, showing a board, submitting a
// score and reading the player's own. Replies reach a listener on the main thread; implementations may call it
// from inside the request. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace eng {

class LeaderboardListener {
public:
    enum class Status { Disconnected, Connected };

    virtual ~LeaderboardListener() = default;
    virtual void onConnectionStatusChanged(Status status) = 0;
    // The player's score on `board` for the time span and collection asked for.
    virtual void onMyScore(const std::string& board, int timeSpan, int collection, long long score) = 0;
    virtual void onScoreSubmitted(const std::string& board, long long score) {}
    // A request could not be answered (no such board, no score yet, not signed in).
    virtual void onLeaderboardError(const std::string& board, const std::string& message) {}
};

class LeaderboardService {
public:
    virtual ~LeaderboardService() = default;

    // Not owned; null stops the reports.
    virtual void setListener(LeaderboardListener* listener) = 0;
    virtual void signIn() = 0;
    virtual void signOut() = 0;
    virtual bool isConnected() const = 0;
    virtual void showLeaderboard(const std::string& board) = 0;
    virtual void submitScore(const std::string& board, long long score) = 0;
    // Time span -1 is all time; collection 0 is the public one.
    virtual void requestMyScore(const std::string& board, int timeSpan, int collection) = 0;
};

// The platform's leaderboard: on the desktop a local one kept in the writable folder.
std::unique_ptr<LeaderboardService> createLeaderboardService();

}  // namespace eng
