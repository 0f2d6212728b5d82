/*
 * Checks the leaderboard window, and the toast that tells how a share went, against real local
 * services working on files in a folder of their own. The first tests hand a signed-in board
 * straight to the overlay and read its labels. A later one puts the board and a folder share into
 * an NvManager and attaches DesktopPlugins, so that the manager's own calls bring up the same
 * window and the toast on the current screen. The wording of the toast is tested last, without any
 * screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "DesktopPlugins.h"
#include "LeaderboardOverlay.h"
#include "ShareToast.h"
#include "ShellFixture.h"
#include "eng/base/FileUtils.h"
#include "eng/plugins/FolderShare.h"
#include "eng/plugins/LocalLeaderboard.h"
#include "services/NvManager.h"
#include "widgets/NvButton.h"
#include "widgets/NvLabel.h"

namespace {

// Gives each test an empty folder named after it, so the board files and pictures of one test
// cannot be met by another.
class LeaderboardOverlayTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        folder = eng::FileUtils::getInstance()->getWritablePath() + "shell-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // Clears whatever an interrupted run may have left, since TearDown would not have run
        // then; removing a folder that does not exist is no error.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        ShellFixture::TearDown();
    }
    // Players "Player 1" to "Player 25" scoring 100 to 2500, written out of order.
    std::string writeBoard() {
        std::string json = R"({"brk":[)";
        for (int i = 0; i < 25; ++i) {
            // 7 and 25 share no factor, so the 25 steps give each number from 1 to 25 exactly
            // once: 1, 8, 15, 22, 4 and so on. The overlay therefore has to get its order from
            // sorting, not from the file.
            int n = (i * 7) % 25 + 1;
            json += std::string(i ? "," : "") + R"({"player":"Player )" + std::to_string(n) + R"(","score":)" +
                    std::to_string(n * 100) + "}";
        }
        json += "]}";
        std::string path = folder + eng::LocalLeaderboard::kFileName;
        eng::FileUtils::getInstance()->writeStringToFile(json, path);
        return path;
    }
    // Rewrites the board file on each call, then signs in and runs one frame before handing the
    // board over. The caller owns it and should keep it for as long as an overlay is using it.
    std::unique_ptr<eng::LocalLeaderboard> signedIn(const std::string& player) {
        auto board = std::make_unique<eng::LocalLeaderboard>(writeBoard(), player);
        board->signIn();
        step();
        return board;
    }

    std::string folder;
};

TEST_F(LeaderboardOverlayTest, ListsTheTopTwentyBestFirstWithThePlayersRank) {
    // Ranks count from 1 and rows from 0. Player 19 has six better players, 20 to 25, so rank 7
    // and row 6; Player 3 has 22, so rank 23, which is past the twenty rows but still shown as
    // text.
    struct Case {
        std::string player;
        std::string rankText;
        int markedRow;  // -1: the player is not listed
    } cases[] = {
        {"Player 19", "Your rank: 7", 6},
        {"Player 3", "Your rank: 23", -1},
        {"Nobody", "You have no score yet", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        auto board = signedIn(c.player);
        // Held, so that it can be asked after closing it released it.
        eng::RefPtr<LeaderboardOverlay> overlay(LeaderboardOverlay::create());
        overlay->show(*board, "brk");
        stepSeconds(0.4f);
        ASSERT_EQ(overlay->getNameLabels().size(), LeaderboardOverlay::kTopCount) << "20 of 25";
        for (size_t i = 0; i < LeaderboardOverlay::kTopCount; ++i) {
            // Row 0 holds Player 25 with 2500 and row 19 holds Player 6 with 600; players 1 to 5
            // are cut off.
            int n = 25 - static_cast<int>(i);
            EXPECT_EQ(overlay->getNameLabels()[i]->getString(),
                      std::to_string(i + 1) + ". Player " + std::to_string(n));
            EXPECT_EQ(overlay->getScoreLabels()[i]->getString(), std::to_string(n * 100));
            bool marked = static_cast<int>(i) == c.markedRow;
            // Compared in both directions, so the test also fails if a row other than the player's
            // own is highlighted.
            EXPECT_EQ(overlay->getNameLabels()[i]->getTextColor() == eng::Color4B(255, 210, 74, 255), marked) << i;
            if (i > 0) {
                // Heights grow upwards, so a row further down the list has the smaller y.
                EXPECT_LT(overlay->getNameLabels()[i]->getPositionY(), overlay->getNameLabels()[i - 1]->getPositionY());
            }
        }
        EXPECT_EQ(overlay->getRankLabel()->getString(), c.rankText);
        EXPECT_EQ(overlay->getStatusLabel()->getString(), "Connected");
        tapOn(overlay->getCloseButton());
        EXPECT_FALSE(overlay->isShowing());
        stepSeconds(0.2f);
    }
}

TEST_F(LeaderboardOverlayTest, AnEmptyBoardAndAnOfflineServiceSaySo) {
    auto board = signedIn("Player 1");
    board->signOut();
    step();
    LeaderboardOverlay* overlay = LeaderboardOverlay::create();
    // Player 1 has a score under "brk", but this name is not in the file, so there are no rows and
    // no rank to show.
    overlay->show(*board, "no-such-board");
    EXPECT_TRUE(overlay->getNameLabels().empty());
    EXPECT_EQ(overlay->getStatusLabel()->getString(), "Offline");
    EXPECT_EQ(overlay->getRankLabel()->getString(), "You have no score yet");
}

TEST_F(LeaderboardOverlayTest, TheManagersShowLeaderboardOpensTheOverlayAndSharesRaiseTheToast) {
    auto board = std::make_unique<eng::LocalLeaderboard>(writeBoard(), "Player 19");
    // Taken before the board is moved into the services, because the unique_ptr is empty
    // afterwards; the manager's side owns the board from then on.
    eng::LocalLeaderboard* local = board.get();
    auto share = std::make_unique<eng::FolderShare>(folder + "Pictures");
    NvManager::Services services;
    services.leaderboard = std::move(board);
    services.share = std::move(share);
    eng::RefPtr<NvManager> nv(new NvManager("", std::move(services)));
    // Drops the reference that came with new, leaving the RefPtr as the holder.
    nv->release();
    nv->setLeaderBoard("brk");
    DesktopPlugins plugins;
    plugins.attach(nv.get());
    step();
    // The test never calls signIn here, so the connection must come from setting up the manager
    // and plugins.
    ASSERT_TRUE(local->isConnected());

    game->setBackground("menu_bg.jpg");
    nv->showLeaderboard();
    stepSeconds(0.5f);
    ASSERT_EQ(game->getPopups().size(), 1u);
    auto* overlay = dynamic_cast<LeaderboardOverlay*>(game->getPopups().back());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getRankLabel()->getString(), "Your rank: 7");
    ASSERT_TRUE(screenshot("shell_leaderboard"));
    tapOn(overlay->getCloseButton());
    stepSeconds(0.2f);

    std::string picture = folder + "shot.png";
    // The share needs a picture it can really read; the later share names a file that was never
    // written, to get the failure text.
    ASSERT_TRUE(backend.saveToFile(picture));
    nv->share("Brick Rampart", "My castle stood", "https://example.org/brk", picture, 1);
    const std::string saved = folder + "Pictures/brick-rampart-1.png";
    // No frame is stepped between the share and these checks, so the copy and the toast must both
    // be ready when share() returns.
    EXPECT_TRUE(std::filesystem::exists(saved));
    auto* toast = dynamic_cast<ShareToast*>(game->getChildByName(ShareToast::kName));
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->getLabel()->getString(), "Screenshot saved to " + saved);
    EXPECT_GT(toast->getPositionY(), 480) << "near the top, clear of the hints";
    stepSeconds(0.5f);
    ASSERT_TRUE(screenshot("shell_share_toast"));
    stepSeconds(ShareToast::kSeconds);
    // The toast is hidden, not removed: the next share must show this same node again.
    EXPECT_FALSE(toast->isVisible());

    nv->share("Brick Rampart", "again", "", folder + "missing.png", 2);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->getLabel()->getString(), "Sharing failed: the picture cannot be read");
    EXPECT_EQ(game->getChildByName(ShareToast::kName), toast) << "one toast per screen, reused";
}

}  // namespace

namespace {

TEST(ShareToastText, NamesWhereThePictureWentWithTheHomeFolderAsATilde) {
    const char* old = getenv("HOME");
    // Copied because setenv may invalidate the text getenv returned; old itself serves afterwards
    // only to tell whether HOME was set.
    const std::string kept = old ? old : "";
    setenv("HOME", "/home/ann", 1);
    using State = eng::ShareListener::State;
    EXPECT_EQ(DesktopPlugins::toastText(State::Shared, "/home/ann/Pictures/brick-rampart-2.png"),
              "Screenshot saved to ~/Pictures/brick-rampart-2.png");
    // "/home/anna" starts with the letters of "/home/ann" but is another folder, so a bare prefix
    // match would wrongly shorten it.
    EXPECT_EQ(DesktopPlugins::toastText(State::Shared, "/home/anna/brick-rampart-1.png"),
              "Screenshot saved to /home/anna/brick-rampart-1.png");
    EXPECT_EQ(DesktopPlugins::toastText(State::Shared, "/srv/shots/brick-rampart-1.png"),
              "Screenshot saved to /srv/shots/brick-rampart-1.png");
    EXPECT_EQ(DesktopPlugins::toastText(State::Failed, "the picture cannot be read"),
              "Sharing failed: the picture cannot be read");
    EXPECT_EQ(DesktopPlugins::toastText(State::Cancelled, ""), "");
    // Unsets HOME if it was unset before, since an empty value is not the same as none for code
    // that runs later in this process.
    old ? setenv("HOME", kept.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
