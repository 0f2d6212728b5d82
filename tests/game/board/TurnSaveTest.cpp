// The end-of-turn save leaves the main thread: a whole turn makes no file call there, and the progress still
// reaches "brk.dat".
#include <gtest/gtest.h>

#include <thread>

#include "BoardFixture.h"
#include "data/NvBuffer.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"

namespace boardtest {
namespace {

using B = BRKBlock;

class TurnSaveTest : public BoardTest {
protected:
    void TearDown() override {
        eng::FileUtils::getInstance()->setDiskCallObserver({});
        BoardTest::TearDown();
    }
};

TEST_F(TurnSaveTest, ATurnMakesNoFileCallOnTheMainThreadAndItsSaveReachesTheDisk) {
    // A first turn finds the sounds and pictures a turn uses, as the preloading of a real start would.
    emptyBoard();
    put(B::Gold, 3, 0);
    put(B::Gold, 4, 0);
    board->doMove(BRKBackend::Right);
    finishTurn();
    emptyBoard();
    step();
    eng::SaveWriter::getInstance()->flush();
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> mainThreadCalls;
    eng::FileUtils::getInstance()->setDiskCallObserver([&](const std::string& path) {
        if (std::this_thread::get_id() == main) mainThreadCalls.push_back(path);
    });
    const long long written = eng::SaveWriter::getInstance()->getStats().written;

    put(B::Gold, 3, 0);
    put(B::Gold, 4, 0);
    board->doMove(BRKBackend::Right);
    ASSERT_EQ(board->getStatus(), BRKBackend::Resolving);
    finishTurn();
    ASSERT_EQ(board->getStatus(), BRKBackend::Playing);
    eng::FileUtils::getInstance()->setDiskCallObserver({});
    EXPECT_TRUE(mainThreadCalls.empty()) << testing::PrintToString(mainThreadCalls);

    ASSERT_TRUE(eng::SaveWriter::getInstance()->flush());
    EXPECT_GT(eng::SaveWriter::getInstance()->getStats().written, written);
    std::vector<unsigned char> saved = eng::FileUtils::getInstance()->getDataFromFile(
        eng::FileUtils::getInstance()->getWritablePath() + ConfigManager::kSaveFile);
    ASSERT_EQ(saved.size(), static_cast<size_t>(ConfigManager::kSaveSize));
    NvBuffer bytes(saved.data(), static_cast<int>(saved.size()), true);
    for (int i = 0; i < 3; ++i) bytes.getInt();
    EXPECT_EQ(bytes.getInt(), progress()->getGold());
}

}  // namespace
}  // namespace boardtest
