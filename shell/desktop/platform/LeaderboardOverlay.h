// The in-game leaderboard: a panel listing the top kTopCount scores of a board, best first, with the player's
// own row marked, the player's rank and whether the service is connected, and a close button. Reads the
// desktop leaderboard's data when shown. Made, shown once, released once hidden. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "ui/NvPopup.h"

namespace eng {
class LocalLeaderboard;
}
class NvButton;
class NvLabel;

class LeaderboardOverlay : public NvPopup {
public:
    static constexpr size_t kTopCount = 20;
    // Above the game's own popups, below the ad overlays.
    static constexpr int kZ = 1800;

    static LeaderboardOverlay* create();
    // Fills the panel from `board` of `leaderboard`, then shows it.
    void show(const eng::LocalLeaderboard& leaderboard, const std::string& board);
    using NvPopup::show;

    // One label per listed score, best first: "rank. player", with the score right-aligned beside it.
    const std::vector<NvLabel*>& getNameLabels() const { return _names; }
    const std::vector<NvLabel*>& getScoreLabels() const { return _scores; }
    NvLabel* getRankLabel() const { return _rank; }
    NvLabel* getStatusLabel() const { return _status; }
    NvButton* getCloseButton() const { return _close; }

protected:
    LeaderboardOverlay() = default;
    bool init() override;

private:
    void clearRows();

    // Children.
    std::vector<NvLabel*> _names, _scores;
    NvLabel* _title = nullptr;
    NvLabel* _rank = nullptr;
    NvLabel* _status = nullptr;
    NvLabel* _empty = nullptr;
    NvButton* _close = nullptr;
};
