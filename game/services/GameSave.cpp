/*
 * Packs a game in progress into a fixed-size block of bytes and reads it back after checking it.
 * encode and decode must agree on the order of the fields, and a change to that order or to the
 * counts makes older files unreadable. write and clear go through the same save writer, so a clear
 * cannot be overtaken by an earlier save.
 */
#include "services/GameSave.h"

#include <zlib.h>

#include <cstring>

#include "data/NvBuffer.h"
#include "eng/base/FileUtils.h"
#include "eng/base/Log.h"
#include "eng/base/SaveWriter.h"

namespace {

constexpr char kMagic[4] = {'B', 'R', 'K', 'G'};
constexpr int kVersion = 1;
// Level, experience and score, 4 strengths, 20 cells, the next tile and 4 numbers for each of 4
// skills: 3 + 4 + 20 + 1 + 16 = 44 numbers. The file is then 4 + 4 + 176 + 4 = 188 bytes.
constexpr int kInts = 3 + GameSave::kCharacters + GameSave::kCells + 1 + 4 * GameSave::kSkills;
// Magic, version, the numbers, the check.
constexpr int kSize = 4 + 4 + 4 * kInts + 4;
// Uses left never exceed the 10 of a fresh level-3 skill plus 5 for each later rise, far below this.
constexpr int kMostUses = 1000;

uint32_t checkOf(const unsigned char* bytes, int size) {
    return static_cast<uint32_t>(crc32(0L, bytes, static_cast<uInt>(size)));
}

bool fail(std::string& why, const char* what) {
    why = what;
    return false;
}

}  // namespace

std::string GameSave::path() { return eng::FileUtils::getInstance()->getWritablePath() + kFile; }

std::string GameSave::encode(const State& s) {
    NvBuffer buffer(kSize);
    for (char c : kMagic) buffer.putChar(c);
    buffer.putInt(kVersion);
    buffer.putInt(s.level);
    buffer.putInt(s.gameExp);
    buffer.putInt(s.score);
    for (int number : s.numbers) buffer.putInt(number);
    for (int32_t cell : s.cells) buffer.putInt(cell);
    buffer.putInt(s.next);
    for (const Skill& skill : s.skills) {
        buffer.putInt(skill.level);
        buffer.putInt(skill.count);
        buffer.putInt(skill.remain);
        buffer.putInt(skill.baseCost);
    }
    // The position is 184 when the check is computed, so it covers the magic, the version and all
    // the numbers but not itself.
    buffer.putInt(static_cast<int>(checkOf(buffer.getData(), buffer.getPosition())));
    return std::string(reinterpret_cast<const char*>(buffer.getData()), static_cast<size_t>(buffer.getPosition()));
}

bool GameSave::decode(const std::string& bytes, State& s, std::string& why) {
    // The exact size comes first, as the comparison and the reads below rely on all 188 bytes
    // being there.
    if (static_cast<int>(bytes.size()) != kSize) return fail(why, "not the size of a saved game");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return fail(why, "not a saved game");
    NvBuffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), kSize, true);
    buffer.setPosition(kSize - 4);
    // The check is read from the last four bytes before any number is believed; the position then
    // goes back to 4, just past the magic.
    const uint32_t check = static_cast<uint32_t>(buffer.getInt());
    if (check != checkOf(buffer.getData(), kSize - 4)) return fail(why, "damaged (check word)");
    buffer.setPosition(4);
    if (buffer.getInt() != kVersion) return fail(why, "written by another version");
    // Read into a local copy, so the caller's state is untouched when a later check fails.
    State read;
    read.level = buffer.getInt();
    read.gameExp = buffer.getInt();
    read.score = buffer.getInt();
    for (int& number : read.numbers) number = buffer.getInt();
    for (int32_t& cell : read.cells) cell = buffer.getInt();
    read.next = buffer.getInt();
    for (Skill& skill : read.skills) {
        skill.level = buffer.getInt();
        skill.count = buffer.getInt();
        skill.remain = buffer.getInt();
        skill.baseCost = buffer.getInt();
    }
    if (read.level < 1 || read.gameExp < 0 || read.score < 0) return fail(why, "a level or score out of range");
    for (int number : read.numbers)
        if (number < 0) return fail(why, "a negative strength");
    // Level -1 is what a fresh Skill holds and is accepted, as are levels up to 3.
    for (const Skill& skill : read.skills)
        if (skill.level < -1 || skill.level > 3 || skill.count < 0 || skill.remain < 0 || skill.remain > kMostUses ||
            skill.baseCost < 0)
            return fail(why, "a skill out of range");
    s = read;
    return true;
}

void GameSave::write(const State& state) { eng::SaveWriter::getInstance()->save(path(), encode(state)); }

void GameSave::clear() { eng::SaveWriter::getInstance()->save(path(), std::string()); }

bool GameSave::load(State& state) {
    const std::string file = path();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // Absolute: the read waits for the save writer, so it sees the newest bytes handed over.
    if (!files->isFileExist(file)) return false;
    const long long size = files->getFileSize(file);
    // An empty file is what clear leaves behind, so it means no game and is not worth a warning.
    if (size == 0) return false;
    std::string why;
    // Comparing the size first avoids reading a file that cannot be a saved game.
    if (size != kSize) {
        why = "not the size of a saved game";
    } else if (decode(files->getStringFromFile(file), state, why)) {
        return true;
    }
    eng::log::warn(std::string("ignoring the saved game ") + kFile + ": " + why);
    return false;
}
