/*
 * Wraps an unfinished game's record in a small head and an outer CRC-32 for storage, and unwraps
 * it again. write encodes the record with its State and passes the bytes to the save writer; load
 * fetches the file, and decode accepts it only when head, CRC, stream and inner record all pass.
 * gameCheck lets a caller compare the record with the saved game's bytes.
 */
#include "board/BRKRecordSave.h"

#include <zlib.h>

#include <cstring>

#include "board/BRKRandom.h"
#include "data/NvBuffer.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"

namespace {

constexpr char kMagic[4] = {'B', 'R', 'K', 'P'};
// Magic, version, stream, game check, king level and experience; the record follows, then the check word.
constexpr int kHead = 4 + 1 + 8 + 4 + 4 + 4;
constexpr int kCheck = 4;

uint32_t crcOf(const void* bytes, size_t size) {
    return static_cast<uint32_t>(crc32(0L, static_cast<const Bytef*>(bytes), static_cast<uInt>(size)));
}

bool fail(std::string* why, const std::string& what) {
    if (why) *why = what;
    return false;
}

}  // namespace

std::string BRKRecordSave::path() { return eng::FileUtils::getInstance()->getWritablePath() + kFile; }

uint32_t BRKRecordSave::gameCheck(const std::string& gameBytes) {
    // Not a CRC-32: over bytes that end in their own CRC-32, as the saved game's do, it is the same for all.
    return static_cast<uint32_t>(
        adler32(0L, reinterpret_cast<const Bytef*>(gameBytes.data()), static_cast<uInt>(gameBytes.size())));
}

std::string BRKRecordSave::encode(const BRKRecord& record, const State& state) {
    // The puts must fill kHead's 25 bytes in the order in which decode gets them back.
    NvBuffer head(kHead);
    for (char c : kMagic) head.putChar(c);
    head.putChar(static_cast<char>(kVersion));
    head.putInt64(static_cast<long long>(state.stream));
    head.putInt(static_cast<int>(state.game));
    head.putInt(state.kingLevel);
    head.putInt(state.kingExp);
    std::string out(reinterpret_cast<const char*>(head.getData()), kHead);
    out += record.encode();
    // Covers the head as well, which the record's own CRC does not reach.
    const uint32_t check = crcOf(out.data(), out.size());
    for (int i = 0; i < kCheck; ++i) out += static_cast<char>((check >> (8 * i)) & 0xFF);
    return out;
}

bool BRKRecordSave::decode(const void* bytes, size_t size, BRKRecord* record, State* state, std::string* why) {
    const auto* data = static_cast<const unsigned char*>(bytes);
    // The size test comes first, so memcmp cannot look past a short or empty input.
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return fail(why, "not a record in progress");
    // At least 25 + 4 = 29 bytes, which keeps size - kCheck from wrapping below zero.
    if (size < static_cast<size_t>(kHead + kCheck)) return fail(why, "cut short");
    if (static_cast<uint8_t>(data[sizeof kMagic]) != kVersion) return fail(why, "written by another version");
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(data[size - kCheck + i]) << (8 * i);
    if (stored != crcOf(data, size - kCheck)) return fail(why, "damaged or cut short (check word)");
    NvBuffer buffer(const_cast<unsigned char*>(data), kHead, true);
    // Skips the magic and version, 5 bytes, already checked above.
    buffer.setPosition(sizeof kMagic + 1);
    State read;
    read.stream = static_cast<uint64_t>(buffer.getInt64());
    read.game = static_cast<uint32_t>(buffer.getInt());
    read.kingLevel = buffer.getInt();
    read.kingExp = buffer.getInt();
    // BRKRandom masks its state to 48 bits, so a larger one cannot have come from getState.
    if (read.stream > BRKRandom::kStateMask) return fail(why, "a game stream out of range");
    BRKRecord moves;
    std::string error;
    if (!BRKRecord::decode(data + kHead, size - kHead - kCheck, &moves, &error)) return fail(why, error);
    // A game in progress has no ending yet (BRKBackend::NotEnded).
    if (moves.getResult().ending != 0) return fail(why, "the record of a finished game");
    *record = std::move(moves);
    *state = read;
    // Reached only with all checks passed; until then record and state keep their old values.
    return true;
}

void BRKRecordSave::write(const BRKRecord& record, const State& state) {
    eng::SaveWriter::getInstance()->save(path(), encode(record, state));
}

// load reports an empty file as missing, so nothing has to be deleted.
void BRKRecordSave::clear() { eng::SaveWriter::getInstance()->save(path(), std::string()); }

bool BRKRecordSave::load(BRKRecord* record, State* state, std::string* why) {
    const std::string file = path();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // Absolute: the read waits for the save writer, so it sees the newest bytes handed over.
    if (!files->isFileExist(file) || files->getFileSize(file) == 0) return fail(why, "missing");
    // Refused before the whole file is read into memory.
    if (files->getFileSize(file) > BRKRecord::kMaxFileBytes) return fail(why, "too large");
    const std::vector<unsigned char> bytes = files->getDataFromFile(file);
    return decode(bytes.data(), bytes.size(), record, state, why);
}
