/*
 * Drives the board screen with swipes, taps, the back key and pushed events, then checks the
 * board, its popups and the saved player data. A test lays out tiles or changes numbers directly,
 * performs one input and steps game time until the animations and popups have caught up; checking
 * sooner would see the state in between. PlayTest starts from a small saved progress,
 * LongNumbersTest from very large numbers, and LayoutTest repeats its checks at several screen
 * heights. Screen size, sound settings and the clipboard writer are shared by the whole process,
 * so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>

#include "BoardScreenFixture.h"
#include "board/BRKProgress.h"
#include "board/ReplayLink.h"
#include "eng/platform/Clipboard.h"
#include "eng/plugins/FolderShare.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "screens/GameOverPopup.h"
#include "screens/PausePopup.h"
#include "services/SoundManager.h"
#include "widgets/NvButton.h"
#include "widgets/NvCheckbox.h"
#include "widgets/NvLabelImage.h"

namespace boardtest {
namespace {

using B = BRKBlock;
using C = BRKCharacter;

class PlayTest : public BoardScreenTest {
protected:
    // The values are chosen to be recognised later: a best of 50 is low enough to beat with
    // modifyScore, and 777 gold is unlike any amount the tests credit.
    Progress progress() const override {
        Progress p;
        p.kingLevel = 3;
        p.gold = 777;
        p.best = 50;
        return p;
    }

    // A castle at 0 and a join: the turn closes in a loss, and the game-over popup follows.
    void loseAGame() {
        // The two humans are neighbours in row 0, so the left swipe joins them and makes a real
        // turn. The castle's number is set after the layout, and the loss is found when that turn
        // closes.
        layOut({{B::Human, 0, 0}, {B::Human, 1, 0}, {B::Dragon, 4, 3}});
        board->getCharacter(C::Castle)->setNumber(0);
        swipeBoard(BRKBackend::Left);
        stepSeconds(6.f);
    }
};

TEST_F(PlayTest, ANormalGameStartsFromTheConfigurationAndTheSavedProgress) {
    Obj* config = player()->at("config");
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing);
    EXPECT_EQ(board->getGoldShown(), 777);
    EXPECT_EQ(board->getKingLevel(), 3);
    EXPECT_EQ(static_cast<int>(board->getTileContainer()->getChildrenCount()), config->getInt("block", 0));
    // The configured starting numbers pass through scaleScore before they reach the characters, so
    // comparing with the raw configuration would be wrong.
    for (int t = 0; t < C::kTypes; ++t)
        EXPECT_EQ(board->getCharacter(t)->getNumber(), BRKBackend::scaleScore(config->at("initNumber")->getInt(t)));
    EXPECT_EQ(board->getBestLabel()->getString(), entry::formatMoney(50, 12));
    for (NvButton* button : {board->getPauseButton(), board->getHelpButton(), board->getFacebookButton(),
                             board->getTwitterButton(), board->getFreeGoldButton()})
        EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(board->getTutorial()->isVisible());
}

TEST_F(PlayTest, ALostGameShowsItsResultAndWhyAndRetryStartsANewGame) {
    // Lifts the score above the saved best of 50, so the lost game counts as a new best and both
    // labels show the same number.
    board->modifyScore(120);
    loseAGame();
    auto* over = topPopup<GameOverPopup>();
    ASSERT_NE(over, nullptr);
    const int score = board->getScore();
    EXPECT_GT(score, 50);
    EXPECT_EQ(player()->getBest(), score) << "the new best is saved";
    EXPECT_EQ(over->getScoreLabel()->getString(), entry::formatMoney(score, 12));
    EXPECT_EQ(over->getBestLabel()->getString(), entry::formatMoney(score, 12));
    EXPECT_EQ(over->getGoldLabel()->getString(), entry::formatMoney(board->getGoldShown(), 12));
    EXPECT_EQ(over->getLevelLabel()->getString(), std::to_string(board->getLevel()));
    EXPECT_EQ(over->getReasonLabel()->getString(), entry::getString(30)) << "the castle fell";
    EXPECT_TRUE(over->isNewBest());
    EXPECT_EQ(over->getBestCaption()->getString(), entry::getString(32));
    EXPECT_EQ(shell.count(NativeCode::kShowBanner), 0) << "no ad server, no banner";
    EXPECT_EQ(over->getBannerRoom(), 0.f);

    pressBack();
    EXPECT_EQ(topPopup<GameOverPopup>(), over) << "the back key never closes it";
    // The result is dropped: reading the sounds here leaves only those of the coming tap for the
    // next call.
    sounds();
    tap(over->getContent()->getChildren()[GameOverPopup::Retry]);
    EXPECT_TRUE(played(sounds(), "clickbutton.ogg"));
    EXPECT_FALSE(over->isShowing());
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing);
    EXPECT_EQ(board->getScore(), 0);
    EXPECT_EQ(board->getEnding(), BRKBackend::NotEnded);
}

TEST_F(PlayTest, AGameWithNoMoveLeftSaysSoAndMarksNoBestBelowTheOldOne) {
    // Four full rows that cannot join or slide: the spawn finds no cell and the game ends on no move.
    const BRKBlock::ID rows[2][5] = {{B::Castle, B::Human, B::Castle, B::Human, B::Castle},
                                     {B::Catapult, B::Gold, B::Catapult, B::Gold, B::Catapult}};
    // Even rows alternate castle and human, odd rows catapult and gold, so no tile has an equal
    // neighbour beside, above or below it.
    std::vector<std::tuple<BRKBlock::ID, int, int>> tiles;
    for (int row = 0; row < BRKBackend::kRows; ++row)
        for (int col = 0; col < BRKBackend::kCols; ++col) tiles.emplace_back(rows[row % 2][col], col, row);
    tiles.erase(tiles.begin());  // a free cell at (0, 0) for one slide
    layOut(tiles);
    // The tile that spawns into the freed corner matches neither neighbour.
    board->getNext()->setTag(static_cast<int>(B::Knight));
    // Row 0 moves one cell left to human, castle, human, castle, which opens (4, 0) for the new
    // tile. Its neighbours are then a castle and a catapult, and the shifted row still matches
    // nothing in the row below.
    swipeBoard(BRKBackend::Left);
    stepSeconds(6.f);
    auto* over = topPopup<GameOverPopup>();
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(board->getEnding(), BRKBackend::NoMoveLeft);
    EXPECT_EQ(over->getReasonLabel()->getString(), entry::getString(31));
    // No score was added by hand, and the total has to stay within the saved best of 50 for the
    // "no new best" checks to mean anything.
    EXPECT_LE(board->getScore(), 50);
    EXPECT_FALSE(over->isNewBest());
    EXPECT_EQ(over->getBestCaption()->getString(), "Best");
}

// With a banner along the bottom, every button of the game-over popup stands above it and the content stays on
// the screen, from a tall phone to a short window; without one the layout is the plain one.
TEST_F(PlayTest, GameOverButtonsStayAboveTheBannerAtEverySize) {
    loseAGame();
    auto* over = topPopup<GameOverPopup>();
    ASSERT_NE(over, nullptr);
    const float banner = NvManager::kBannerHeight;
    for (float height : {1386.f, 1138.f, 960.f, 853.f, 700.f, 560.f}) {
        SCOPED_TRACE(height);
        // The size has to change before setBannerRoom, which lays the content out again for the
        // current height. One lost game thus serves all six heights.
        entry::_screenSize = eng::Size(640.f, height);
        over->setBannerRoom(banner);
        const auto& children = over->getContent()->getChildren();
        // The popup's first children are its buttons in the order of their codes, so a code
        // doubles as a child index. Reordering the children would break this loop and the taps
        // that use the same indexing.
        for (int code = 0; code <= GameOverPopup::Twitter; ++code) {
            eng::Node* button = children[code];
            const eng::Rect box = button->getBoundingBox();
            // The box is in the content's own coordinates, and the content may be scaled and
            // moved, so it is converted before being compared with the banner's height on the
            // screen.
            const float bottom = over->getContent()->convertToWorldSpace(box.origin).y;
            EXPECT_GE(bottom, banner - 0.5f) << "button " << code;
        }
        const eng::Node* tops[] = {over->getReasonLabel(), over->getLinkButton()};
        for (const eng::Node* top : tops) {
            const eng::Rect box = top->getBoundingBox();
            EXPECT_LE(over->getContent()->convertToWorldSpace(eng::Vec2(0.f, box.getMaxY())).y, height + 0.5f);
        }

        over->setBannerRoom(0.f);
        // Without a banner, a height of 1386 gives scale 1 and a rise of (1386 - 920) / 3 = 155.3,
        // while 700 gives scale 0.729 and no rise.
        const float fit = std::min(1.f, height / 960.f);
        EXPECT_FLOAT_EQ(over->getContent()->getScale(), fit);
        EXPECT_FLOAT_EQ(over->getContent()->getPositionY(), std::max(0.f, (height - 920.f) / 3));
    }
    // The size is shared by the whole process, so later tests would otherwise be laid out for the
    // last height of the loop, 560.
    entry::_screenSize = eng::Size(640.f, 960.f);
}

TEST_F(PlayTest, TheGameOverAnimationPlaysAgainEveryGame) {
    for (int game = 0; game < 2; ++game) {
        loseAGame();
        auto* over = topPopup<GameOverPopup>();
        ASSERT_NE(over, nullptr) << "game " << game;
        eng::SkeletonAnimation* animation = over->getAnimation();
        ASSERT_NE(animation, nullptr);
        // The track may not exist yet when the popup has just opened, which counts as time 0.
        // Comparing before and after five frames shows that it is running, where a finished
        // animation from the first game would stand still.
        const float before = animation->getCurrent(0) ? animation->getCurrent(0)->getTrackTime() : 0.f;
        step(5);
        ASSERT_NE(animation->getCurrent(0), nullptr);
        EXPECT_GT(animation->getCurrent(0)->getTrackTime(), before) << "game " << game;
        // Retry closes the popup and starts the game that the second round loses.
        tap(over->getContent()->getChildren()[GameOverPopup::Retry]);
    }
}

TEST_F(PlayTest, BackDuringPlayOpensThePausePopupAndItsCodesAct) {
    struct Case {
        int code;
        bool staysOpen;
        const char* sound;
    };
    // Music and sound toggle in place and keep the menu open; the other three close it. Home is
    // left out because it leaves the board screen, which the rest of the loop needs.
    const Case cases[] = {{PausePopup::Resume, false, "clickbutton.ogg"},
                          {PausePopup::Music, true, "clickbutton2.ogg"},
                          {PausePopup::Sound, true, "clickbutton2.ogg"},
                          {PausePopup::Retry, false, "clickbutton.ogg"},
                          {PausePopup::Help, false, "clickbutton2.ogg"}};
    for (const Case& c : cases) {
        // Gives the game a score to lose, so Retry can be told from Resume: the first must bring
        // it to 0, the second must keep it.
        board->modifyScore(40);
        pressBack();
        auto* pause = topPopup<PausePopup>();
        ASSERT_NE(pause, nullptr) << "code " << c.code;
        const bool musicOn = SoundManager::getInstance()->isMusicOn();
        const bool soundOn = SoundManager::getInstance()->isSoundOn();
        // A selected checkbox means off, hence the negation.
        EXPECT_EQ(pause->getMusic()->isSelected(), !musicOn);
        EXPECT_EQ(pause->getSound()->isSelected(), !soundOn);
        sounds();
        tap(PausePopup::targetOf(c.code));
        // Sound off silences the click that turned it off.
        if (c.code != PausePopup::Sound) {
            EXPECT_TRUE(played(sounds(), c.sound)) << "code " << c.code;
        }
        EXPECT_EQ(pause->isShowing(), c.staysOpen) << "code " << c.code;
        if (c.code == PausePopup::Music) {
            EXPECT_NE(SoundManager::getInstance()->isMusicOn(), musicOn);
            EXPECT_EQ(pause->getMusic()->isSelected(), musicOn);
            // A second tap puts the setting back. With sound left off, the clicks expected in the
            // cases that follow would be silent.
            tap(PausePopup::targetOf(c.code));
            EXPECT_EQ(SoundManager::getInstance()->isMusicOn(), musicOn);
        }
        if (c.code == PausePopup::Sound) {
            EXPECT_NE(SoundManager::getInstance()->isSoundOn(), soundOn);
            EXPECT_EQ(pause->getSound()->isSelected(), soundOn);
            tap(PausePopup::targetOf(c.code));
            EXPECT_EQ(SoundManager::getInstance()->isSoundOn(), soundOn);
        }
        if (c.code == PausePopup::Retry) {
            EXPECT_EQ(board->getScore(), 0);
        }
        if (c.code == PausePopup::Resume) {
            EXPECT_GT(board->getScore(), 0);
        }
        if (c.code == PausePopup::Help) {
            // The pause menu has already closed, so the popup on top is the help picture.
            NvPopup* help = topPopup<NvPopup>();
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->getCloudOpacity(), 255);
        }
        screen->hideAllPopup();
        stepSeconds(0.2f);
    }
}

TEST_F(PlayTest, ATapOutsideThePauseMenuClosesItAndTheGameGoesOn) {
    pressBack();
    auto* pause = topPopup<PausePopup>();
    ASSERT_NE(pause, nullptr);
    // Near the bottom left corner, outside the menu.
    tap(eng::Vec2(40, 40));
    EXPECT_FALSE(pause->isShowing());
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing);
    pressBack();
    EXPECT_TRUE(pause->isShowing()) << "the same popup opens again";
}

TEST_F(PlayTest, HomeFromPauseLeavesTheBoardScreen) {
    pressBack();
    ASSERT_NE(topPopup<PausePopup>(), nullptr);
    sounds();
    tap(PausePopup::targetOf(PausePopup::Home));
    EXPECT_TRUE(played(sounds(), "clickbutton2.ogg"));
    step(2);
    // The cast gives null for a screen of another kind, which also differs from the old pointer.
    // Only addresses are compared, because the old screen may be gone after the change.
    EXPECT_NE(dynamic_cast<BoardScreen*>(hub()->getScreen()), screen);
}

TEST_F(PlayTest, VideoGoldIsCreditedOnceOnTheBoardAndOnTheGameOverPopup) {
    // The first round credits a game in progress, the second a finished one, where the amount must
    // also reach the popup's gold label. Both totals are read again each round, since the first
    // has already added 250.
    for (bool gameOver : {false, true}) {
        if (gameOver) loseAGame();
        const int stored = player()->getGold();
        const int shown = board->getGoldShown();
        sounds();
        hub()->pushEvent(NvManager::kGoldEvent, "250");
        step(3);
        EXPECT_EQ(player()->getGold(), stored + 250) << "game over " << gameOver;
        EXPECT_TRUE(played(sounds(), "golddrop.ogg"));
        auto* message = topPopup<MessagePopup>();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getMessageLabel()->getString(),
                  entry::fillText(entry::getString(4), {entry::formatMoney(250, 7)}));
        if (gameOver) {
            // The message lies on top, so the game-over popup is the one just below it, at size -
            // 2.
            auto* over = dynamic_cast<GameOverPopup*>(screen->getPopups()[screen->getPopups().size() - 2]);
            ASSERT_NE(over, nullptr);
            EXPECT_EQ(over->getGoldLabel()->getString(), entry::formatMoney(stored + 250, 12));
        } else {
            EXPECT_EQ(board->getGoldShown(), shown + 250);
            EXPECT_EQ(board->getGoldLabel()->getString(), entry::formatMoney(shown + 250, 12));
        }
        message->hide();
        stepSeconds(0.2f);
    }
}

// The pictures the desktop share service has saved so far, oldest first.
std::vector<std::string> sharedPictures() {
    std::vector<std::string> pictures;
    const std::filesystem::path folder = std::filesystem::path(writableFolder()) / "Pictures";
    // Pictures are numbered from 1 without gaps, so the first missing number ends the search.
    for (int n = 1;; ++n) {
        const std::filesystem::path file = folder / (eng::FolderShare::kPrefix + std::to_string(n) + ".jpg");
        if (!std::filesystem::exists(file)) break;
        std::ifstream in(file, std::ios::binary);
        pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pictures;
}

TEST_F(PlayTest, ShareButtonsCaptureTheScreenAndHandItToTheShareService) {
    // The folder may hold pictures from earlier shares, so only the growth counts: one from the
    // board's button and one from the popup's, which makes two.
    const size_t before = sharedPictures().size();
    tap(board->getFacebookButton());
    step(2);
    loseAGame();
    auto* over = topPopup<GameOverPopup>();
    ASSERT_NE(over, nullptr);
    tap(over->getContent()->getChildren()[GameOverPopup::Twitter]);
    step(2);
    const std::vector<std::string> pictures = sharedPictures();
    ASSERT_EQ(pictures.size(), before + 2) << "one picture a share";
    // rfind with position 0 tries a match only at the very start, so a result of 0 means that the
    // file begins with these three bytes.
    for (size_t i = before; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i].rfind("\xFF\xD8\xFF", 0), 0u) << "a JPEG capture of the screen";
}

// The game-over popup copies the finished game's replay link: the configured web address (a desktop has no page
// of its own), the marker and the game's record, or the record's text alone without an address; a hint says
// whether it reached the clipboard.
TEST_F(PlayTest, TheGameOverPopupCopiesTheFinishedGamesReplayLink) {
    std::vector<std::string> copied;
    eng::ClipboardOutcome outcome = eng::ClipboardOutcome::Copied;
    // The writer captures by reference: each tap adds to this test's list and reports whatever
    // outcome holds at that moment, so changing the variable later makes the second copy fail.
    eng::setClipboardWriter([&](const std::string& text, eng::ClipboardDone done) {
        copied.push_back(text);
        done(outcome);
    });
    NvManager* services = NvManager::getInstance();
    services->add("shareLink", std::string("https://games.example/brick-rampart"));
    loseAGame();
    auto* over = topPopup<GameOverPopup>();
    ASSERT_NE(over, nullptr);
    ASSERT_TRUE(board->hasWholeRecord());
    EXPECT_TRUE(over->getLinkButton()->isVisible());
    // Taken before the tap as the expected text. The link must carry this record in Base64Url
    // form, and reading the link back must give the same encoding again.
    const std::string record = board->getRecord().encode();
    sounds();
    tap(over->getLinkButton());
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0], "https://games.example/brick-rampart#replay=" + entry::encodeBase64Url(record));
    BRKRecord read;
    std::string error;
    ASSERT_TRUE(ReplayLink::read(copied[0], &read, &error)) << error;
    EXPECT_EQ(read.encode(), record);
    EXPECT_EQ(hintShown(), entry::getString(34));
    EXPECT_TRUE(played(sounds(), "clickbutton2.ogg"));
    EXPECT_TRUE(over->isShowing()) << "the popup stays";

    services->remove("shareLink");
    outcome = eng::ClipboardOutcome::Failed;
    stepSeconds(3.f);
    tap(over->getLinkButton());
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[1], entry::encodeBase64Url(record));
    EXPECT_EQ(hintShown(), entry::getString(35));
    // The writer refers to locals of this test and must be removed before they go out of scope.
    eng::setClipboardWriter(nullptr);
}

TEST_F(PlayTest, ANewItemsHintWaitsOverTheBoardForATapAnywhere) {
    layOut({{B::Human, 0, 0}, {B::Human, 1, 0}});
    // The next tile is set by hand, so the swipe surely brings in a knight, the item whose hint is
    // expected.
    board->getNext()->setTag(static_cast<int>(B::Knight));
    swipeBoard(BRKBackend::Left);
    stepSeconds(1.f);
    BRKTutorial* overlay = board->getTutorial();
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->getText()->getString(), entry::getString(7));
    // A swipe that got through would bring in another tile or join some, so an unchanged count
    // shows that the overlay took it.
    const int tiles = static_cast<int>(board->getTileContainer()->getChildrenCount());
    swipeBoard(BRKBackend::Right);
    EXPECT_EQ(static_cast<int>(board->getTileContainer()->getChildrenCount()), tiles) << "the swipe is swallowed";
    EXPECT_TRUE(board->back()) << "so is the back key";
    tap(eng::Vec2(100, 900));
    EXPECT_FALSE(overlay->isVisible());
    // back() answers true while the overlay takes the key and false once it has gone, leaving the
    // key to its caller.
    EXPECT_FALSE(board->back());
}

TEST_F(PlayTest, HelpShowsItsPictureOverAnOpaqueBackdropUntilClosed) {
    tap(board->getHelpButton());
    NvPopup* help = topPopup<NvPopup>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getCloudOpacity(), 255);
    EXPECT_GT(help->getBound().size.width, 0.f);
    // The point is 50 units in from the top right corner; a tap there closes the picture.
    tap(eng::Vec2(entry::ScreenWidth() - 50, entry::ScreenHeight() - 50));
    EXPECT_EQ(topPopup<NvPopup>(), nullptr);
}

TEST_F(PlayTest, VideoGoldStopsAtTheLargestAmountAndMalformedAmountsCreditNothing) {
    // A trailing letter, an empty text and a number too large for an int must each be refused
    // whole. Reading "12x" as 12 would credit gold.
    for (const char* text : {"12x", "", "99999999999"}) hub()->pushEvent(NvManager::kGoldEvent, text);
    step(4);
    EXPECT_EQ(board->getGoldShown(), 777);
    EXPECT_EQ(player()->getGold(), 777);
    EXPECT_EQ(topPopup<MessagePopup>(), nullptr);
    // The first event takes 777 + 2147483647 past the int range, the second adds to a total
    // already at the limit. Both must stop at INT_MAX and not wrap to a negative amount. The
    // message shown each time is hidden before the next event.
    for (int i = 0; i < 2; ++i) {
        hub()->pushEvent(NvManager::kGoldEvent, "2147483647");
        step(2);
        topPopup<MessagePopup>()->hide();
        stepSeconds(0.2f);
    }
    EXPECT_EQ(board->getGoldShown(), INT_MAX);
    EXPECT_EQ(player()->getGold(), INT_MAX);
}

// The largest numbers each box can be asked to show.
class LongNumbersTest : public BoardScreenTest {
protected:
    Progress progress() const override {
        Progress p;
        p.gold = INT_MAX;
        p.best = 999999999;
        return p;
    }
};

TEST_F(LongNumbersTest, NumbersShrinkToTheirBoxesInsteadOfCoveringTheirCaptions) {
    board->modifyScore(INT_MAX);
    for (int t = 0; t < C::kTypes; ++t) board->getCharacter(t)->setNumber(INT_MAX);
    ASSERT_EQ(board->getBestLabel()->getString(), "999.999.999");
    struct Case {
        const char* what;
        NvLabelImage* label;
        eng::Node* caption;
    };
    const Case cases[] = {
        {"score", board->getScoreLabel(), childShowing(board->getBoardLayer(), "text_score.png")},
        {"best", board->getBestLabel(), childShowing(board->getBoardLayer(), "text_best.png")},
        {"gold", board->getGoldLabel(), childShowing(board->getHudLayer(), "icon_gold.png")},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.caption, nullptr) << c.what;
        const eng::Rect number = c.label->getBoundingBox();
        // The caption stands to the left of its number, so a number that grew too wide would run
        // over the caption's right edge.
        EXPECT_GT(number.getMinX(), c.caption->getBoundingBox().getMaxX()) << c.what;
        // The label's position is its right edge, so shrinking has to pull in the left side only.
        EXPECT_NEAR(number.getMaxX(), c.label->getPositionX(), 0.01f) << c.what << ": still flush right in its box";
        EXPECT_LT(c.label->getScale(), 1.f) << c.what;
    }
    // The strength numbers stand in a row: castle, human, catapult, dragon.
    const C::Type row[] = {C::Castle, C::Human, C::Catapult, C::Dragon};
    // Each number is compared with its right neighbour, three pairs for four numbers, so k stops
    // at 2.
    for (int k = 0; k + 1 < 4; ++k)
        EXPECT_LT(board->getCharacter(row[k])->getLabel()->getBoundingBox().getMaxX(),
                  board->getCharacter(row[k + 1])->getLabel()->getBoundingBox().getMinX())
            << row[k] << " and " << row[k + 1];

    board->start(false);
    // Takes the gold from INT_MAX down to 5. The label must return to scale 1, which fails if
    // shrinking starts from the previous scale and not from full size.
    board->modifyGold(-INT_MAX + 5, false);
    EXPECT_FLOAT_EQ(board->getGoldLabel()->getScale(), 1.f) << "a short number again at full size";
}

class LayoutTest : public BoardScreenTest, public ::testing::WithParamInterface<float> {
protected:
    float screenHeight() const override { return GetParam(); }
};

TEST_P(LayoutTest, BoardAndHudShrinkBelow940DesignUnitsAndTheSkyTouchesTheTop) {
    const float height = GetParam();
    // A height of 800 gives (800 - 320) / 620 = 0.774, and the board layer then sits at 800 - (260
    // + 220 * 0.774) = 369.7. From 940 up the scale stays 1.
    const float s = std::min(1.f, (height - 320.f) / 620.f);
    EXPECT_FLOAT_EQ(board->getBoardLayer()->getScale(), s);
    EXPECT_FLOAT_EQ(board->getHudLayer()->getScale(), s);
    EXPECT_FLOAT_EQ(board->getBoardLayer()->getPositionY(), height - (260 + 220 * s));
    EXPECT_FLOAT_EQ(board->getHudLayer()->getPositionY(), 0.f);
    eng::Node* sky = nullptr;
    eng::Node* background = nullptr;
    for (eng::Node* child : board->getWorldLayer()->getChildren()) {
        // The two pictures are found by their drawing order, -3 for the sky and -4 for the
        // background behind it. Changing those orders in the board means changing them here.
        if (child->getLocalZOrder() == -3) sky = child;
        if (child->getLocalZOrder() == -4) background = child;
    }
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_NEAR(board->getWorldLayer()->getPositionY() + sky->getBoundingBox().getMaxY(), height, 0.5f);
    const eng::Rect wall = background->getBoundingBox();
    // The wall is measured inside the world layer, where the bottom of the screen lies at minus
    // the layer's own height on the screen.
    EXPECT_NEAR(wall.getMinY(), -board->getWorldLayer()->getPositionY(), 0.5f) << "from the screen's bottom";
    EXPECT_NEAR(wall.getMaxY(), 5.f, 0.5f) << "to the world's origin + 5";
    EXPECT_GE(wall.size.width, 640.f);
}

TEST_P(LayoutTest, TheGameOverContentShrinksBelow960AndRisesAbove920) {
    const float height = GetParam();
    // Opens the popup directly, without playing a game, because only its layout matters here.
    screen->showGameOver(1, 2, 3, 4);
    auto* over = topPopup<GameOverPopup>();
    ASSERT_NE(over, nullptr);
    EXPECT_FLOAT_EQ(over->getContent()->getScale(), std::min(1.f, height / 960.f));
    // At 1136 the content rises by (1136 - 920) / 3 = 72. At 940 it both shrinks to 0.979 and
    // rises by 6.7, since the two limits overlap between 920 and 960.
    EXPECT_FLOAT_EQ(over->getContent()->getPositionY(), std::max(0.f, (height - 920.f) / 3));
}

// 1136 is above all the limits, 940 is exactly where the board stops shrinking, and 800 and 640
// shrink both the board and the popup.
INSTANTIATE_TEST_SUITE_P(Heights, LayoutTest, ::testing::Values(1136.f, 940.f, 800.f, 640.f));

}  // namespace
}  // namespace boardtest
