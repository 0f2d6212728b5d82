/*
 * Checks the saved game: encode and decode in memory, and write, load and clear on the file. A
 * state has to come back unchanged, a file that is damaged or out of range has to be refused with
 * one logged reason, and a missing or cleared game has to be reported without any warning. The
 * fixture collects log messages, so the tests can tell a silent refusal from an explained one.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "eng/base/FileUtils.h"
#include "eng/base/Log.h"
#include "eng/base/SaveWriter.h"
#include "services/GameSave.h"

namespace {

using servicestest::ServicesTest;

// The values differ from field to field, so that two swapped fields would show. Cells mix empty
// ones with numbers in the top byte: cell 0 is empty, cell 1 holds 1 << 24 and cell 5 holds 0.
// Skills 1 and 3 keep their defaults.
GameSave::State sample() {
    GameSave::State s;
    s.level = 7;
    s.gameExp = 45;
    s.score = 12340;
    const int numbers[] = {9400, 260, 1210, 0};
    std::memcpy(s.numbers, numbers, sizeof numbers);
    for (int i = 0; i < GameSave::kCells; ++i) s.cells[i] = i % 3 == 0 ? GameSave::kEmpty : (i % 5) << 24;
    s.next = 0x05010100;
    s.skills[0] = {1, 2, 3, 100};
    s.skills[2] = {3, 0, 10, 400};
    return s;
}

// `bytes` with its check word made right again.
std::string resealed(std::string bytes) {
    // The last four bytes hold the CRC-32 of everything before them, lowest byte first: 0x11223344
    // is stored as 44 33 22 11. The input must have at least four bytes, or this subtraction wraps
    // around.
    const size_t body = bytes.size() - 4;
    const uint32_t check =
        static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(body)));
    for (int i = 0; i < 4; ++i) bytes[body + i] = static_cast<char>((check >> (8 * i)) & 0xFF);
    return bytes;
}

// Compares what would be stored, so a field that encode left out would go unnoticed here.
bool same(const GameSave::State& a, const GameSave::State& b) { return GameSave::encode(a) == GameSave::encode(b); }

class GameSaveTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        eng::log::setSink([this](const std::string& message) { warnings.push_back(message); });
    }
    // The sink captures this fixture, so it is taken out before the fixture goes away.
    void TearDown() override {
        eng::log::setSink(nullptr);
        ServicesTest::TearDown();
    }
    void writeFile(const std::string& bytes) {
        ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(bytes, GameSave::path()));
    }
    std::vector<std::string> warnings;
};

TEST_F(GameSaveTest, AStateComesBackWhole) {
    GameSave::State back;
    std::string why;
    ASSERT_TRUE(GameSave::decode(GameSave::encode(sample()), back, why)) << why;
    EXPECT_TRUE(same(back, sample()));

    GameSave::write(sample());
    GameSave::State loaded;
    ASSERT_TRUE(GameSave::load(loaded)) << "the read waits for the writer";
    EXPECT_TRUE(same(loaded, sample()));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(GameSaveTest, DamagedForeignAndOutOfRangeFilesAreRefused) {
    // Cases built by flipped keep the old check word and fail on it. Those from resealed and
    // edited carry a correct one, so the version or range test itself has to refuse them.
    const std::string good = GameSave::encode(sample());
    auto flipped = [&](size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
        return bytes;
    };
    // A file written with the check word fixed, as a careful edit would.
    auto edited = [](void (*change)(GameSave::State&)) {
        GameSave::State s = sample();
        change(s);
        return GameSave::encode(s);
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short", good.substr(0, good.size() - 1)},
        {"long", good + "x"},
        {"another format", "PK" + good.substr(2)},
        {"a flipped score byte", flipped(16)},
        {"a flipped check byte", flipped(good.size() - 1)},
        {"another version", resealed([&] {
             std::string bytes = good;
             bytes[4] = 9;
             return bytes;
         }())},
        {"level 0", edited([](GameSave::State& s) { s.level = 0; })},
        {"negative score", edited([](GameSave::State& s) { s.score = -5; })},
        {"negative strength", edited([](GameSave::State& s) { s.numbers[2] = -1; })},
        {"skill level 4", edited([](GameSave::State& s) { s.skills[1].level = 4; })},
        {"endless uses", edited([](GameSave::State& s) { s.skills[3].remain = 1 << 30; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameSave::State out = sample();
        // The score 1 differs from the 12340 in the sample, so a decode that filled the state
        // before finding the fault would be noticed.
        out.score = 1;
        std::string why;
        EXPECT_FALSE(GameSave::decode(c.bytes, out, why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(out.score, 1) << "nothing is taken from a refused file";
        // load decodes the same bytes again, and its single message has to name the file.
        warnings.clear();
        writeFile(c.bytes);
        EXPECT_FALSE(GameSave::load(out));
        ASSERT_EQ(warnings.size(), 1u) << "one line says why";
        EXPECT_NE(warnings[0].find(GameSave::kFile), std::string::npos) << warnings[0];
    }
}

TEST_F(GameSaveTest, NoFileAndAClearedGameAreNoGameWithoutAWord) {
    eng::FileUtils::getInstance()->removeFile(GameSave::path());
    GameSave::State out;
    EXPECT_FALSE(GameSave::load(out));
    // Both calls hand work to the writer. If the clear overtook the save, the abandoned game would
    // come back at the next load.
    GameSave::write(sample());
    GameSave::clear();
    EXPECT_FALSE(GameSave::load(out)) << "the clear lands after the save handed over before it";
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
