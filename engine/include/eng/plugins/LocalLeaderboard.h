// The desktop leaderboard: each board keeps the best score of every player, best first, in one JSON file in the
// writable folder. Signing in reads the file; a damaged file reads as empty boards. Reports reach the listener at
// the start of a later frame, as a remote service's would; a submitted score's once the save writer stored it. Gives
// the game's overlay its data (the top entries, the player's rank, the connection status). Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "eng/plugins/LeaderboardService.h"

namespace eng {

class LocalLeaderboard : public LeaderboardService {
public:
    struct Entry {
        std::string player;
        long long score = 0;
    };
    static constexpr const char* kFileName = "leaderboard.json";
    // Lowest entries beyond this are dropped when a board is saved.
    static constexpr size_t kMaxEntries = 100;

    // `path`: the file to keep the boards in; `player`: the name this device's scores go under.
    LocalLeaderboard(std::string path, std::string player);
    LocalLeaderboard(const LocalLeaderboard&) = delete;
    LocalLeaderboard& operator=(const LocalLeaderboard&) = delete;

    void setListener(LeaderboardListener* listener) override { _listener = listener; }
    void signIn() override;
    void signOut() override;
    bool isConnected() const override { return _connected; }
    // Hands the board name to the overlay hook; an error without one or when signed out.
    void showLeaderboard(const std::string& board) override;
    // Keeps the score when it beats the player's own and saves the file.
    void submitScore(const std::string& board, long long score) override;
    void requestMyScore(const std::string& board, int timeSpan, int collection) override;

    // The overlay that draws a board; the game installs it.
    void setOnShow(std::function<void(const std::string& board)> onShow) { _onShow = std::move(onShow); }
    // Best first; at most `count` entries.
    std::vector<Entry> getTopScores(const std::string& board, size_t count) const;
    // 1 for the best; 0 when the player has no score on the board.
    int getPlayerRank(const std::string& board) const;
    const std::string& getPlayer() const { return _player; }

private:
    void load();
    // Hands the boards to the save writer; `done` runs on the main thread with the outcome.
    void save(std::function<void(bool saved)> done) const;
    void setConnected(bool connected);
    const Entry* findPlayer(const std::string& board) const;
    // Runs `report` with the listener of that moment on the main thread's next frame, unless this is gone.
    void post(std::function<void(LeaderboardListener*)> report);

    std::string _path;
    std::string _player;
    bool _connected = false;
    LeaderboardListener* _listener = nullptr;
    std::function<void(const std::string&)> _onShow;
    std::map<std::string, std::vector<Entry>> _boards;
    std::shared_ptr<LocalLeaderboard*> _alive = std::make_shared<LocalLeaderboard*>(this);
};

}  // namespace eng
