/*
 * Plays a new player's whole first session in this process, from home through the tutorial and a
 * lost game back to home, then starts the built program as a child on the same writable folder.
 * The screens are driven through the script driver, and the best score, gold and king level
 * reached are kept in locals. The child runs a small script and prints its state as JSON lines,
 * which are parsed and compared with those locals. Saved data is flushed before the child starts,
 * because the files in that folder are all the two processes share.
 */
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "GameRun.h"
#include "board/BRKBackend.h"
#include "board/BRKSkill.h"
#include "board/BRKTutorial.h"
#include "board/SkillPreview.h"
#include "eng/base/SaveWriter.h"
#include "eng/base/UserDefault.h"
#include "rapidjson/document.h"
#include "screens/BoardScreen.h"
#include "screens/GameOverPopup.h"
#include "screens/HomeScreen.h"
#include "services/ConfigManager.h"
#include "widgets/NvButton.h"
#include "widgets/NvTouchGroup.h"

namespace {

const std::string kProgram = std::string(BRK_BINARY_DIR) + "/brick-rampart";

class FullLoop : public GameRun {
protected:
    int tutorialStep() const { return board()->getTutorial()->getStep(); }
    // A tap where nothing is: it takes the first-appearance hints away.
    void tapAside() { driver->tap({320, 300}); }
    // Gives null while the popup is missing or not yet showing, so a caller can poll it frame
    // after frame. The board screen must be the current one, since it is dereferenced without a
    // check.
    NvButton* gameOverButton(int code) const {
        GameOverPopup* popup = current<BoardScreen>()->getGameOverPopup();
        return popup && popup->isShowing() ? findButton(popup, code) : nullptr;
    }
    // Searches depth first: the node itself, then its children in order, and the first NvButton
    // with the code wins. Nodes of other types are only passed through. The node must not be null.
    static NvButton* findButton(eng::Node* node, int code) {
        auto* button = dynamic_cast<NvButton*>(node);
        if (button && button->getCode() == code) return button;
        for (eng::Node* child : node->getChildren())
            if (NvButton* found = findButton(child, code)) return found;
        return nullptr;
    }
    // The second start: the program in the same player folder, its state lines.
    std::string secondStart() {
        std::string script = folder + "second.txt";
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before the program opens it. The first state is taken after the splash, the second one
        // second after the tap that starts play.
        std::ofstream(script) << "wait 1.6\nstate\ntap 320 395\nwait 1\nstate\n";
        // The dummy video driver lets the child run without a display. Its error output is
        // dropped, so the pipe carries standard output alone.
        std::string command = "env SDL_VIDEODRIVER=dummy '" + kProgram + "' --script '" + script + "' --writable '" +
                              folder + "' --size 640x960 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return "";
        // The leading newline lets a search for a newline followed by a brace find a state line
        // even when it is the very first output.
        std::string text = "\n";
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
        return text;
    }
};

TEST_F(FullLoop, HomeTutorialNormalGameGameOverHomeAndTheProgressSurvivesASecondStart) {
    launchHome();
    auto* home = current<HomeScreen>();
    ASSERT_NE(home, nullptr);
    // Music off on this start; the second start must find it off.
    home->globalClick(home->getButton(HomeScreen::Music));
    driver->tap(centreOf(home->getButton(HomeScreen::Tutorial)));
    driver->wait(1.f);
    ASSERT_NE(board(), nullptr);
    ASSERT_TRUE(current<BoardScreen>()->isTutorial());

    // The tutorial: three taps, six swipes each shown for two seconds, then the thunder skill.
    for (int i = 0; i < 3; ++i) driver->tap({320, 300}), driver->wait(0.3f);
    // Six swipes follow from here, one step each, which is why step 10 is expected after them.
    ASSERT_EQ(tutorialStep(), 4);
    for (BRKBackend::Straight d : {BRKBackend::Right, BRKBackend::Down, BRKBackend::Left, BRKBackend::Right,
                                   BRKBackend::Down, BRKBackend::Right}) {
        swipe(d);
        // Waits longer than the two seconds a swipe is shown, so the next swipe meets the next
        // step.
        driver->wait(2.6f);
    }
    ASSERT_EQ(tutorialStep(), 10);
    driver->tap(centreOf(board()->getSkill(2)));
    ASSERT_TRUE(board()->getPreview() && board()->getPreview()->isShowing());
    driver->tap(centreOf(board()->getPreview()->getUseButton()));
    driver->wait(5.f);
    NvTouchGroup* finish = board()->getTutorial()->getFinishPanel();
    ASSERT_NE(finish, nullptr) << "the finish panel";
    ConfigManager* progress = ConfigManager::getInstance();
    EXPECT_TRUE(progress->getTutorialReward());
    const int reward = progress->at("config")->getInt("goldTutorial", 0);
    // Equality holds because the fresh player folder starts without gold: the reward is the whole
    // balance.
    EXPECT_EQ(progress->getGold(), reward);
    driver->tap(centreOf(finish->getChildren().back()));
    driver->wait(0.5f);
    ASSERT_FALSE(board()->isTutorialRunning());

    // A normal game until it is lost.
    const BRKBackend::Straight cycle[] = {BRKBackend::Up, BRKBackend::Left, BRKBackend::Down, BRKBackend::Right,
                                          BRKBackend::Left};
    // The cap keeps a game that never ends from hanging the test: at most 4000 swipes, or 1600
    // seconds of waits. The tap after each swipe clears a hint before the next one.
    for (int i = 0; i < 4000 && board()->getStatus() != BRKBackend::Ended; ++i) {
        swipe(cycle[i % 5]);
        driver->wait(0.4f);
        tapAside();
    }
    ASSERT_EQ(board()->getStatus(), BRKBackend::Ended);
    const int score = board()->getScore();
    NvButton* homeButton = nullptr;
    // The popup comes some time after the game has ended, so it is polled for up to ten seconds.
    for (int i = 0; i < 100 && !homeButton; ++i) {
        driver->wait(0.1f);
        homeButton = gameOverButton(GameOverPopup::Home);
    }
    ASSERT_NE(homeButton, nullptr) << "the game-over popup";
    EXPECT_EQ(progress->getBest(), score);
    const int best = progress->getBest(), gold = progress->getGold(), king = progress->getKingLevel();
    EXPECT_GT(best, 0);
    driver->tap(centreOf(homeButton));
    driver->wait(0.5f);
    ASSERT_NE(current<HomeScreen>(), nullptr);

    // The child reads only what is on disk, so anything still buffered here would be missing from
    // its state.
    eng::SaveWriter::getInstance()->flush();
    eng::UserDefault::getInstance()->flush();
    std::string lines = secondStart();
    size_t first = lines.find("\n{");
    // When no first line was found, npos is passed on instead of searching from npos + 1, which
    // would wrap to 0.
    size_t second = first == std::string::npos ? first : lines.find("\n{", first + 1);
    ASSERT_NE(second, std::string::npos) << lines;
    rapidjson::Document onHome, onBoard;
    // The length leaves out both newlines. In "\n{a}\n{b}\n" first is 0 and second is 4, so three
    // characters from index 1 give "{a}".
    onHome.Parse(lines.substr(first + 1, second - first - 1).c_str());
    // Takes everything to the end of the output. A trailing newline is harmless whitespace to
    // RapidJSON, but further text would be a parse error and fail the object check below.
    onBoard.Parse(lines.substr(second + 1).c_str());
    ASSERT_TRUE(onHome.IsObject() && onBoard.IsObject()) << lines;
    EXPECT_STREQ(onHome["screen"].GetString(), "HomeScreen");
    EXPECT_FALSE(onHome["music"].GetBool()) << "the music switch was reloaded";
    EXPECT_TRUE(onHome["sound"].GetBool());
    EXPECT_TRUE(onHome["tutorialPaid"].GetBool());
    ASSERT_STREQ(onBoard["screen"].GetString(), "BoardScreen") << "play opens the board at once: asked is kept";
    const auto& b = onBoard["board"];
    EXPECT_EQ(b["best"].GetInt(), best);
    EXPECT_EQ(b["goldStored"].GetInt(), gold);
    EXPECT_EQ(b["kingLevel"].GetInt(), king);
}

}  // namespace
