/*
 * Plays the tutorial on the full board screen with taps, swipes and the back key, and checks what
 * it leaves behind. Steps 1 to 3 advance by a tap, 4 to 9 by one allowed swipe each, step 10 by
 * the thunder skill, and step 11 is the finished state with the reward panel. Gold is shown from a
 * practice purse meanwhile, so the stored gold should change only through the reward or gold
 * earned from outside. The second half measures the same overlay at several window heights and
 * requires that texts, hand, hint and panel stay clear of the numbers.
 */
#include <gtest/gtest.h>

#include "BoardScreenFixture.h"
#include "board/SkillPreview.h"
#include "eng/base/SaveWriter.h"
#include "eng/scene/Scale9Sprite.h"
#include "widgets/NvButton.h"

namespace boardtest {
namespace {

using B = BRKBlock;

// Opens the screen in the tutorial with a known saved progress. The stored 1000 gold is the base
// for the later sums, so a practice amount that leaked into the store would be seen.
class TutorialTest : public BoardScreenTest {
protected:
    Progress progress() const override {
        Progress p;
        p.gold = 1000;
        p.kingLevel = 5;  // the thunder skill is unlocked in normal games too
        return p;
    }
    bool tutorial() const override { return true; }

    BRKTutorial* overlay() const { return board->getTutorial(); }
    int tutorialStep() const { return overlay()->getStep(); }

    // Taps through the first three steps.
    void tapTo(int target) {
        while (tutorialStep() < target && tutorialStep() <= 3) tap(eng::Vec2(320, 300));
    }
    // A swipe; then the 2 s the step shows its result.
    void swipeAndWait(BRKBackend::Straight d) {
        swipeBoard(d);
        // The step advances about 2 seconds after the join, so 2.6 seconds leaves room for the
        // swipe itself.
        stepSeconds(2.6f);
    }
    void playToStepTen() {
        tapTo(4);
        // The order must follow steps 4 to 9, because each step accepts one direction and ignores
        // the rest. A wrong entry would leave the tutorial standing and fail the check on step 10.
        for (BRKBackend::Straight d : {BRKBackend::Right, BRKBackend::Down, BRKBackend::Left, BRKBackend::Right,
                                       BRKBackend::Down, BRKBackend::Right})
            swipeAndWait(d);
        ASSERT_EQ(tutorialStep(), 10);
    }
    // The play button of the reward panel, which starts a normal game.
    void playOnFromThePanel() {
        NvTouchGroup* panel = overlay()->getFinishPanel();
        ASSERT_NE(panel, nullptr);
        // The button is the last child of the panel, whether or not the gold line is present
        // before it, so the lookup works for a first and a repeated tutorial.
        tap(panel->getChildren().back());
        ASSERT_FALSE(board->isTutorialRunning());
    }
};

// Gold and king level come from the tutorial's own constants and not from the saved progress. The
// swipe before the taps shows that the first steps cannot be skipped by playing.
TEST_F(TutorialTest, StartsAtStepOneOnAFakePurseAndTapsAdvanceTheFirstThreeSteps) {
    EXPECT_EQ(tutorialStep(), 1);
    EXPECT_TRUE(board->isTutorialRunning());
    EXPECT_EQ(board->getGoldShown(), BRKBackend::kTutorialGold);
    EXPECT_EQ(board->getKingLevel(), BRKBackend::kTutorialKingLevel);
    EXPECT_FALSE(board->getPauseButton()->isVisible());
    EXPECT_EQ(overlay()->getText()->getString(), entry::getString(18));
    EXPECT_EQ(board->getCharacter(BRKCharacter::Dragon)->getNumber(), 600);
    swipeBoard(BRKBackend::Right);
    EXPECT_EQ(tutorialStep(), 1) << "no swipe in the tap steps";
    for (int expected = 2; expected <= 4; ++expected) {
        tap(eng::Vec2(320, 300));
        EXPECT_EQ(tutorialStep(), expected);
    }
    EXPECT_EQ(overlay()->getText()->getString(), entry::getString(21));
}

TEST_F(TutorialTest, EachSwipeStepTakesOnlyItsDirectionAndAdvancesTwoSecondsAfterTheJoin) {
    tapTo(4);
    const BRKBackend::Straight allowed[] = {BRKBackend::Right, BRKBackend::Down, BRKBackend::Left,
                                            BRKBackend::Right, BRKBackend::Down, BRKBackend::Right};
    for (int s = 4; s <= 9; ++s) {
        ASSERT_EQ(tutorialStep(), s);
        // Left serves as the wrong way except where Left is the allowed one, and there Right is
        // used. Step 6 reads allowed[2], which is Left, so it tries Right.
        const BRKBackend::Straight wrong = allowed[s - 4] == BRKBackend::Left ? BRKBackend::Right : BRKBackend::Left;
        const int tiles = static_cast<int>(board->getTileContainer()->getChildrenCount());
        // Waits the full time of a real step, so a wrong swipe that advanced late would be noticed
        // as well.
        swipeAndWait(wrong);
        EXPECT_EQ(tutorialStep(), s) << "step " << s << ": the wrong way does nothing";
        EXPECT_EQ(static_cast<int>(board->getTileContainer()->getChildrenCount()), tiles);
        swipeBoard(allowed[s - 4]);
        // Step and time are checked on both sides of the two-second wait: unchanged after 1.5
        // seconds, one further after 2.5.
        stepSeconds(1.5f);
        EXPECT_EQ(tutorialStep(), s) << "step " << s << ": still showing the result";
        stepSeconds(1.f);
        EXPECT_EQ(tutorialStep(), s + 1) << "step " << s;
    }
    EXPECT_EQ(player()->getGold(), 1000) << "the stored gold is untouched";
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing) << "nothing is lost in the tutorial";
}

// The skill is used as in a normal game: a tap opens the preview and its USE button strikes. The
// cost leaves the shown purse, and after the strike has ended the tutorial finishes by itself and
// pays the reward into the stored gold.
TEST_F(TutorialTest, StepTenUsesTheThunderSkillThroughItsPreviewAndEndsOnTheRewardPanel) {
    playToStepTen();
    BRKSkill* thunder = board->getSkill(2);
    EXPECT_EQ(overlay()->getText()->getString(),
              entry::fillText(entry::getString(27), {std::to_string(thunder->getCost())}));
    tap(board->getSkill(0));
    // The preview may not exist before it is first opened, so a null one counts as not showing.
    EXPECT_TRUE(!board->getPreview() || !board->getPreview()->isShowing()) << "only skill 2 reacts";
    tap(thunder);
    SkillPreview* preview = board->getPreview();
    ASSERT_TRUE(preview && preview->isShowing());
    EXPECT_TRUE(overlay()->getHand()->isVisible()) << "the hand moves to USE";
    // Both are read before USE is tapped, since the strike takes the cost from the shown gold at
    // once.
    const int gold = board->getGoldShown(), cost = thunder->getCost();
    tap(preview->getUseButton());
    EXPECT_FALSE(preview->getPreShow()) << "hooks cleared";
    EXPECT_EQ(countTiles(B::Dragon), 0);
    EXPECT_EQ(board->getGoldShown(), gold - cost);
    stepSeconds(5.f);
    EXPECT_FALSE(overlay()->isWorking());
    ASSERT_NE(overlay()->getFinishPanel(), nullptr);
    EXPECT_EQ(player()->getGold(), 1000 + player()->at("config")->getInt("goldTutorial", 0)) << "paid once";
    EXPECT_TRUE(player()->getTutorialReward());
}

// The tutorial hangs its own callbacks on the preview, and the same preview object serves the
// normal game that follows. If they outlived the skip, opening or closing the preview later would
// bring back the hand or lift the skill to global order 4.
TEST_F(TutorialTest, APreviewClosedAtStepTenThenASkipLeaveNoTutorialHooksForLaterGames) {
    playToStepTen();
    BRKSkill* thunder = board->getSkill(2);
    tap(thunder);
    SkillPreview* preview = board->getPreview();
    ASSERT_TRUE(preview && preview->isShowing());
    // Closes the preview without using the skill, so the tutorial stays at step 10 and has to
    // point at the skill again.
    pressBack();
    ASSERT_FALSE(preview->isShowing());
    EXPECT_EQ(thunder->getGlobalZOrder(), 4.f) << "closing raises the skill again for the step";
    tap(overlay()->getSkipButton());
    EXPECT_FALSE(preview->getPreShow());
    EXPECT_FALSE(preview->getPreHide());
    playOnFromThePanel();

    tap(thunder);
    ASSERT_TRUE(preview->isShowing()) << "a normal game's preview";
    EXPECT_FALSE(overlay()->getHand()->isVisible());
    pressBack();
    ASSERT_FALSE(preview->isShowing());
    EXPECT_FALSE(overlay()->getHand()->isVisible());
    EXPECT_EQ(thunder->getGlobalZOrder(), 0.f) << "nothing is raised above a later hint's dimming";
}

// The strike is still running when the skip moves the tutorial to step 11. Its end would normally
// advance the step, so after 5 seconds the step must still be 11 and the panel still open.
TEST_F(TutorialTest, ASkipWhileTheThunderStrikesEndsTheTutorialForGood) {
    playToStepTen();
    tap(board->getSkill(2));
    tap(board->getPreview()->getUseButton());
    ASSERT_EQ(tutorialStep(), 10) << "the thunder still strikes";
    tap(overlay()->getSkipButton());
    ASSERT_EQ(tutorialStep(), 11);
    stepSeconds(5.f);
    EXPECT_EQ(tutorialStep(), 11) << "the thunder's end does not advance a finished tutorial";
    EXPECT_NE(overlay()->getFinishPanel(), nullptr);
    EXPECT_TRUE(overlay()->isVisible());
    playOnFromThePanel();
    EXPECT_FALSE(overlay()->isWorking());
    // A fresh normal game begins with the number of tiles set under "block" in the config, which
    // shows that the new game dealt its own board and took over nothing from the tutorial.
    EXPECT_EQ(static_cast<int>(board->getTileContainer()->getChildrenCount()),
              player()->at("config")->getInt("block", 0));
}

TEST_F(TutorialTest, SkipPaysTheRewardOnceAndRetryStartsANormalGame) {
    const int reward = player()->at("config")->getInt("goldTutorial", 0);
    for (int round = 0; round < 2; ++round) {
        // Opens the screen again for the same player, whose record already says that the reward
        // was paid. The gold must therefore stay at 1000 + reward in both rounds.
        if (round == 1) openScreen(true);
        tapTo(2);
        ASSERT_EQ(tutorialStep(), 2);
        pressBack();
        EXPECT_EQ(tutorialStep(), 2) << "back does nothing in the tutorial";
        EXPECT_EQ(topPopup<NvPopup>(), nullptr);
        tap(overlay()->getSkipButton());
        EXPECT_FALSE(overlay()->isWorking());
        NvTouchGroup* panel = overlay()->getFinishPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(player()->getGold(), 1000 + reward) << "round " << round;
        // Texts 28 and 29 then the play button; the second time without the gold line.
        EXPECT_EQ(panel->getChildrenCount(), round == 0 ? 3u : 2u);
        pressBack();
        EXPECT_EQ(topPopup<NvPopup>(), nullptr) << "the panel still swallows the back key";
    }
    playOnFromThePanel();
    EXPECT_FALSE(overlay()->isVisible());
    // The practice purse and the practice king level have to give way to the stored values when
    // the normal game starts.
    EXPECT_EQ(board->getGoldShown(), player()->getGold());
    EXPECT_EQ(board->getKingLevel(), player()->getKingLevel());
    EXPECT_EQ(static_cast<int>(board->getTileContainer()->getChildrenCount()),
              player()->at("config")->getInt("block", 0));
    EXPECT_TRUE(board->getPauseButton()->isVisible());
}

// The six little-endian integers of the saved progress, as the disk holds them now.
std::vector<int32_t> savedProgress() {
    // Saving goes through a writer that may still hold the data, so it is flushed before the file
    // is read.
    eng::SaveWriter::getInstance()->flush();
    const std::vector<unsigned char> bytes =
        eng::FileUtils::getInstance()->getDataFromFile(writableFolder() + ConfigManager::kSaveFile);
    std::vector<int32_t> values;
    // Stops before an incomplete group of four, so an absent or short file gives fewer values and
    // fails the caller's size check. The bytes E8 03 00 00 make 1000. The top byte is made
    // unsigned before its shift because a value of 0x80 or more moved up by 24 bits does not fit
    // an int.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        values.push_back(static_cast<int32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                              static_cast<uint32_t>(bytes[i + 3]) << 24));
    return values;
}

// The file is read as soon as the skip has opened the panel, without playing on or leaving the
// screen, so the reward cannot depend on a later save.
TEST_F(TutorialTest, ThePaidRewardIsOnDiskAtOnce) {
    const int reward = player()->at("config")->getInt("goldTutorial", 0);
    ASSERT_GT(reward, 0);
    tapTo(2);
    tap(overlay()->getSkipButton());
    ASSERT_NE(overlay()->getFinishPanel(), nullptr);
    // check, king level, experience, gold, reward, best
    const std::vector<int32_t> saved = savedProgress();
    // Must hold before the indexing below, which would otherwise read past the end of a short
    // list.
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(saved[3], 1000 + reward);
    EXPECT_EQ(saved[4], 1);
    // The first integer is the exclusive-or of the five that follow, so gold and reward flag must
    // be written together with a matching check.
    EXPECT_EQ(saved[0], saved[1] ^ saved[2] ^ saved[3] ^ saved[4] ^ saved[5]);
}

TEST_F(TutorialTest, VideoGoldDuringTheTutorialReachesTheStoredGold) {
    tapTo(4);
    const int shown = board->getGoldShown();
    // The gold arrives as an event with its amount as text, and a few frames let it be delivered.
    // Unlike a gold join in the tutorial, it has to raise both the stored and the shown amount.
    hub()->pushEvent(NvManager::kGoldEvent, "300");
    step(4);
    EXPECT_EQ(player()->getGold(), 1000 + 300) << "earned, not taught";
    EXPECT_EQ(board->getGoldShown(), shown + 300);
}

TEST_F(TutorialTest, TheTextStaysOnTheScreenBesideAnEdgeTile) {
    const float margin = entry::scalef(25);
    const std::string text = "A long text about a new tile that would run off the screen";
    // The first and last columns are the two cases where a text centred on its tile would run past
    // the screen edge.
    for (int col : {0, BRKBackend::kCols - 1}) {
        layOut({{B::Axe, col, 0}});
        overlay()->showSuggest(text, board->getTile(col, 0));
        const eng::Label* label = overlay()->getText();
        const float half = label->getContentSize().width / 2;
        ASSERT_GT(half, 0.f);
        // The label's position is in the overlay's coordinates, so the overlay converts it. Half
        // the width to either side then gives the edges, with half a unit allowed for rounding.
        const float centre = overlay()->convertToWorldSpace(label->getPosition()).x;
        EXPECT_GE(centre - half, margin - 0.5f) << "column " << col;
        EXPECT_LE(centre + half, entry::ScreenWidth() - margin + 0.5f) << "column " << col;
        overlay()->hideSuggest();
    }
}

}  // namespace
}  // namespace boardtest

namespace boardtest {
namespace {

// A node's box on the screen (its content rectangle through every transform above it).
eng::Rect onScreen(eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    // The bounds start inside out, so the first corner replaces all four. All corners are
    // converted because under a rotation any of them may become the outermost one.
    float lowX = 1e9f, lowY = 1e9f, highX = -1e9f, highY = -1e9f;
    for (const eng::Vec2& corner :
         {eng::Vec2(0, 0), eng::Vec2(size.width, 0), eng::Vec2(0, size.height), eng::Vec2(size.width, size.height)}) {
        const eng::Vec2 p = node->convertToWorldSpace(corner);
        lowX = std::min(lowX, p.x);
        lowY = std::min(lowY, p.y);
        highX = std::max(highX, p.x);
        highY = std::max(highY, p.y);
    }
    return eng::Rect(lowX, lowY, highX - lowX, highY - lowY);
}

// The comparisons are strict, so boxes that merely touch do not overlap: one ending at x 100 and
// one starting at 100 are apart.
bool overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

// Used for failure messages only; the coordinates lose their fractions, so a very small overlap
// can look like a touch.
std::string text(const eng::Rect& r) {
    return "(" + std::to_string(int(r.getMinX())) + "," + std::to_string(int(r.getMinY())) + ")-(" +
           std::to_string(int(r.getMaxX())) + "," + std::to_string(int(r.getMaxY())) + ")";
}

// The tutorial on screens from a short window to a tall phone: the hand's whole gesture keeps off its step's
// text, the step texts and the first step's badges keep off the numbers and captions beside them, and the
// reward panel keeps off the fighters' numbers beside a purse that holds the reward.
class TutorialLayoutTest : public BoardScreenTest, public ::testing::WithParamInterface<float> {
protected:
    bool tutorial() const override { return true; }
    float screenHeight() const override { return GetParam(); }
    BRKTutorial* overlay() const { return board->getTutorial(); }

    // What the hand covers over two seconds of its gesture.
    eng::Rect handSweep() {
        // Starts with the hand's present box and widens it after every second frame, 60 times in
        // all. A rectangle stores origin and size, so the outer edges are turned back into a width
        // and a height each time. The call itself lets two seconds pass on the board.
        eng::Rect all = onScreen(overlay()->getHand());
        for (int frame = 0; frame < 120; frame += 2) {
            step(2);
            const eng::Rect now = onScreen(overlay()->getHand());
            const float lowX = std::min(all.getMinX(), now.getMinX()), lowY = std::min(all.getMinY(), now.getMinY());
            all = eng::Rect(lowX, lowY, std::max(all.getMaxX(), now.getMaxX()) - lowX,
                            std::max(all.getMaxY(), now.getMaxY()) - lowY);
        }
        return all;
    }
    std::vector<eng::Node*> numbers() const {
        std::vector<eng::Node*> list = {board->getScoreLabel(), board->getBestLabel(), board->getLevelLabel(),
                                        board->getGoldLabel(), board->getKingLevelLabel()};
        // Adds the strength label of each fighter to the five labels of the bar, so a new number
        // on the screen has to be listed here to be covered.
        for (int t = 0; t < BRKCharacter::kTypes; ++t) list.push_back(board->getCharacter(t)->getLabel());
        return list;
    }
};

TEST_P(TutorialLayoutTest, NothingCoversTheStepTextsOrTheNumbers) {
    // Steps are advanced by calling nextTutorial directly, without the swipes, because only the
    // layout matters here. The last one is not advanced; finishTutorial below opens the reward
    // panel instead. The loop variable hides the fixture's step(), so time passes through
    // stepSeconds and handSweep.
    for (int step = 1; step <= 10; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(overlay()->getStep(), step);
        stepSeconds(0.1f);
        const eng::Rect words = onScreen(overlay()->getText());
        const eng::Rect hand = handSweep();
        EXPECT_FALSE(overlap(words, hand)) << "text " << text(words) << " hand " << text(hand);
        for (eng::Node* number : numbers())
            EXPECT_FALSE(overlap(words, onScreen(number)))
                << "text " << text(words) << " number " << text(onScreen(number));
        // The picture with the badges is compared with the captions in the first step only.
        if (step == 1) {
            const eng::Rect badges = onScreen(overlay()->getStepImage());
            for (eng::Node* caption :
                 {static_cast<eng::Node*>(board->getLevelCaption()), static_cast<eng::Node*>(board->getNextCaption())})
                EXPECT_FALSE(overlap(badges, onScreen(caption)))
                    << "badges " << text(badges) << " caption " << text(onScreen(caption));
        }
        if (step < 10) board->nextTutorial();
    }
    board->finishTutorial();
    // Gives the panel a moment to settle before its lines are measured.
    stepSeconds(0.3f);
    NvTouchGroup* panel = overlay()->getFinishPanel();
    ASSERT_NE(panel, nullptr);
    for (eng::Node* line : panel->getChildren())
        for (eng::Node* number : numbers())
            EXPECT_FALSE(overlap(onScreen(line), onScreen(number)))
                << text(onScreen(line)) << " number " << text(onScreen(number));
    EXPECT_EQ(board->getGoldShown(), player()->getGold()) << "the purse beside the reward holds it";
}

TEST_P(TutorialLayoutTest, AHintKeepsOffTheNumbers) {
    screen->showHint("Unlock at king level 3", 3.f);
    ASSERT_NE(screen->getHint(), nullptr);
    const eng::Rect hint = onScreen(screen->getHint()->getBackground());
    // The window height is the test's parameter, so this keeps the top of the hint on the screen.
    EXPECT_LE(hint.getMaxY(), GetParam());
    for (eng::Node* number : numbers())
        EXPECT_FALSE(overlap(hint, onScreen(number))) << "hint " << text(hint) << " number " << text(onScreen(number));
    EXPECT_FALSE(overlap(hint, onScreen(board->getPauseButton())));
}

// Both layout tests run once for each height, which makes eight runs. A new screen shape is
// covered by adding its height here.
INSTANTIATE_TEST_SUITE_P(Heights, TutorialLayoutTest, ::testing::Values(960.f, 1066.f, 1138.f, 1387.f));

}  // namespace
}  // namespace boardtest
