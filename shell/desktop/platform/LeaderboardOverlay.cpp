/*
 * Builds a popup whose fixed parts (title, status, rank, empty note and close button) are laid out
 * once in init(), while the score rows are made anew by show(). Take the object from create(),
 * since show() writes into labels that init() made. show() drops the rows of an earlier showing,
 * fills in what it reads from the leaderboard, and then hands over to the base class to appear.
 * Sizes and positions are design units put through entry::scalef(), measured from the panel's
 * centre.
 */
#include "LeaderboardOverlay.h"

#include "data/entry.h"
#include "eng/plugins/LocalLeaderboard.h"
#include "ui/MessagePopup.h"
#include "widgets/NvButton.h"
#include "widgets/NvLabel.h"

namespace {

constexpr float kWidth = 600, kHeight = 940;
// Twenty rows fit between the status and rank lines: the last one sits at 320 - 33 * 19 = -307,
// above the rank at -400. A larger kTopCount or row height has to keep that gap.
constexpr float kTitleY = 420, kStatusY = 372, kFirstRowY = 320, kRowHeight = 33, kRankY = -400;
constexpr float kNameX = -250, kScoreX = 250;
constexpr float kTitleSize = 44, kRowSize = 26, kInfoSize = 28;
constexpr int kGold = 0xFFD24A, kWhite = 0xFFFFFF, kGreen = 0x7CE07C, kGrey = 0xB0A0B8;
constexpr int kCloudOpacity = 160;

}  // namespace

LeaderboardOverlay* LeaderboardOverlay::create() {
    auto* popup = new LeaderboardOverlay();
    popup->init();
    popup->autorelease();
    return popup;
}

bool LeaderboardOverlay::init() {
    if (!NvPopup::init()) return false;
    setFixedOrder(kZ);
    setCloudOpacity(kCloudOpacity);
    setBackground("popup_bg.png", entry::scalef(kWidth, kHeight));
    const std::string font = MessagePopup::kFont;
    _title = addLabel("Leaderboard", font, entry::scalef(kTitleSize), eng::Vec2(0, entry::scalef(kTitleY)), kGold,
                      eng::Vec2::ANCHOR_MIDDLE);
    _status = addLabel("", font, entry::scalef(kInfoSize), eng::Vec2(0, entry::scalef(kStatusY)), kWhite,
                       eng::Vec2::ANCHOR_MIDDLE);
    _rank = addLabel("", font, entry::scalef(kInfoSize), eng::Vec2(0, entry::scalef(kRankY)), kGold,
                     eng::Vec2::ANCHOR_MIDDLE);
    _empty =
        addLabel("No scores yet", font, entry::scalef(kInfoSize), eng::Vec2::ZERO, kGrey, eng::Vec2::ANCHOR_MIDDLE);
    _close = addCloseButton("close.png", eng::Vec2(entry::scalef(kWidth / 2 - 40), entry::scalef(kHeight / 2 - 40)));
    return true;
}

void LeaderboardOverlay::clearRows() {
    for (NvLabel* label : _names) removeChild(label);
    for (NvLabel* label : _scores) removeChild(label);
    _names.clear();
    _scores.clear();
}

void LeaderboardOverlay::show(const eng::LocalLeaderboard& leaderboard, const std::string& board) {
    if (isShowing()) return;
    clearRows();
    const std::string font = MessagePopup::kFont;
    // Zero or less stands for a player without a score; no row is marked then, since rows count
    // from 1.
    const int playerRank = leaderboard.getPlayerRank(board);
    std::vector<eng::LocalLeaderboard::Entry> top = leaderboard.getTopScores(board, kTopCount);
    for (size_t i = 0; i < top.size(); ++i) {
        int rank = static_cast<int>(i) + 1;
        int color = rank == playerRank ? kGold : kWhite;
        float y = entry::scalef(kFirstRowY - kRowHeight * static_cast<float>(i));
        // Names hang from their left edge at -250 and scores from their right edge at 250, so both
        // columns stay flush whatever the text's length.
        _names.push_back(addLabel(std::to_string(rank) + ". " + top[i].player, font, entry::scalef(kRowSize),
                                  eng::Vec2(entry::scalef(kNameX), y), color, eng::Vec2(0.f, 0.5f)));
        _scores.push_back(addLabel(std::to_string(top[i].score), font, entry::scalef(kRowSize),
                                   eng::Vec2(entry::scalef(kScoreX), y), color, eng::Vec2(1.f, 0.5f)));
    }
    _empty->setVisible(top.empty());
    bool connected = leaderboard.isConnected();
    _status->setString(connected ? "Connected" : "Offline");
    _status->setTextColor(eng::Color4B(entry::color(connected ? kGreen : kGrey), 255));
    _rank->setString(playerRank > 0 ? "Your rank: " + std::to_string(playerRank) : "You have no score yet");
    NvPopup::show();
}
