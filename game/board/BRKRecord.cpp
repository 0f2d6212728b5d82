/*
 * Collects a game's start values and moves, and turns them into bytes and back. begin clears the
 * record, the add methods append moves and count swipes, finish stores the result, and encode
 * writes it all with a CRC-32 at the end. decode checks magic, version and CRC first, then reads
 * the fields in encode's order and rebuilds the moves through the same add methods. readFile feeds
 * it a whole file of limited size.
 */
#include "board/BRKRecord.h"

#include <zlib.h>

#include <cstring>
#include <fstream>

namespace {

constexpr char kMagic[4] = {'B', 'R', 'K', 'R'};
constexpr int kDirections[4] = {1, 2, 4, 8};  // BRKBackend::Up, Down, Left, Right

void putU32(std::string& out, uint32_t v) {
    // Lowest byte first, whatever the machine's byte order.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putVarint(std::string& out, uint64_t v) {
    // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

// Signed numbers as zig-zag varints: small magnitudes of either sign stay short.
void putInt(std::string& out, int v) {
    // Widened so that the shift cannot overflow for the smallest int. The sign ends up in bit 0:
    // 0, -1, 1, -2 become 0, 1, 2, 3.
    const int64_t wide = v;
    putVarint(out, (static_cast<uint64_t>(wide) << 1) ^ static_cast<uint64_t>(wide >> 63));
}

// Reads forward through a byte range it does not own. Each read checks the bytes left before
// taking them and returns false when they run out, so the caller must stop at the first false.
class Reader {
public:
    Reader(const unsigned char* bytes, size_t size) : _at(bytes), _end(bytes + size) {}
    bool u8(uint8_t& v) {
        if (_at >= _end) return false;
        v = *_at++;
        return true;
    }
    bool u32(uint32_t& v) {
        if (_end - _at < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(_at[i]) << (8 * i);
        _at += 4;
        return true;
    }
    bool varint(uint64_t& v) {
        v = 0;
        // Ten bytes at most, enough for 64 bits; a tenth that still announces another fails.
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b;
            if (!u8(b)) return false;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    // An int in range, or false.
    bool integer(int& v) {
        uint64_t raw;
        if (!varint(raw)) return false;
        // Undoes putInt: raw 3 gives 1 ^ -1, which is -2.
        const int64_t wide = static_cast<int64_t>(raw >> 1) ^ -static_cast<int64_t>(raw & 1);
        if (wide < INT32_MIN || wide > INT32_MAX) return false;
        v = static_cast<int>(wide);
        return true;
    }
    bool count(int& v, int most) {
        uint64_t raw;
        // Compared before the cast, so a huge count cannot turn into a small or negative int.
        if (!varint(raw) || raw > static_cast<uint64_t>(most)) return false;
        v = static_cast<int>(raw);
        return true;
    }
    bool done() const { return _at == _end; }

private:
    const unsigned char* _at;
    const unsigned char* _end;
};

bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

int BRKRecord::directionIndex(int direction) {
    for (int i = 0; i < 4; ++i)
        if (kDirections[i] == direction) return i;
    return -1;
}

// Also clears the skill costs, so setSkillCost has to follow this call.
void BRKRecord::begin(uint32_t seed, int gold, int kingLevel, int kingExp) {
    *this = BRKRecord();
    _seed = seed;
    _startGold = gold;
    _startKingLevel = kingLevel;
    _startKingExp = kingExp;
}

void BRKRecord::add(Kind kind, int value) {
    Move move;
    move.turn = _turns;
    move.kind = kind;
    move.value = value;
    _moves.push_back(move);
}

void BRKRecord::addSwipe(int direction) {
    add(Swipe, direction);
    // Raised after the move is stored, so swipe, skill, swipe get the turns 0, 1, 1.
    ++_turns;
}

void BRKRecord::addSkill(int index) { add(Skill, index); }

void BRKRecord::addVideoGold(int amount) { add(VideoGold, amount); }

void BRKRecord::finish(const Result& result) { _result = result; }

std::string BRKRecord::encode() const {
    std::string out(kMagic, sizeof kMagic);
    out += static_cast<char>(kVersion);
    putU32(out, _seed);
    putInt(out, _startGold);
    putInt(out, _startKingLevel);
    putInt(out, _startKingExp);
    for (int cost : _skillCosts) putInt(out, cost);
    putInt(out, _result.turns);
    putInt(out, _result.score);
    putInt(out, _result.level);
    putInt(out, _result.gold);
    putInt(out, _result.ending);
    putVarint(out, _moves.size());
    // One byte a move, the kind in the high nibble; video gold carries its amount after it.
    for (const Move& move : _moves) {
        // Skill 2 becomes 0x12, and video gold 0x20 before its amount. The turn is not written, as
        // decode counts it again from the swipes.
        const int low = move.kind == Swipe ? directionIndex(move.value) : move.kind == Skill ? move.value : 0;
        out += static_cast<char>((move.kind << 4) | (low & 0x0F));
        if (move.kind == VideoGold) putInt(out, move.value);
    }
    putU32(out,
           static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()))));
    return out;
}

bool BRKRecord::decode(const void* bytes, size_t size, BRKRecord* record, std::string* error) {
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) return fail(error, "not a game record");
    // Makes sure of the version byte and the CRC, so the reads and subtractions below stay in
    // range.
    if (size < sizeof kMagic + 1 + 4) return fail(error, "the record is cut short");
    if (data[sizeof kMagic] != kVersion) return fail(error, "a record of another version");
    Reader check(data + size - 4, 4);
    uint32_t stored = 0;
    check.u32(stored);
    if (stored != crc32(0L, data, static_cast<uInt>(size - 4)))
        return fail(error, "the record is damaged or cut short (its check word does not match)");

    // Filled apart from the caller's record, which stays untouched on failure.
    BRKRecord read;
    Reader in(data + sizeof kMagic + 1, size - sizeof kMagic - 1 - 4);
    int moves = 0;
    if (!in.u32(read._seed) || !in.integer(read._startGold) || !in.integer(read._startKingLevel) ||
        !in.integer(read._startKingExp) || !in.integer(read._skillCosts[0]) || !in.integer(read._skillCosts[1]) ||
        !in.integer(read._skillCosts[2]) || !in.integer(read._skillCosts[3]) || !in.integer(read._result.turns) ||
        !in.integer(read._result.score) || !in.integer(read._result.level) || !in.integer(read._result.gold) ||
        !in.integer(read._result.ending) || !in.count(moves, kMaxMoves))
        return fail(error, "the record's header is malformed");
    for (int i = 0; i < moves; ++i) {
        uint8_t byte;
        if (!in.u8(byte)) return fail(error, "the record's moves are cut short");
        const int kind = byte >> 4, low = byte & 0x0F;
        if (kind == Swipe && low < 4) {
            read.addSwipe(kDirections[low]);
        } else if (kind == Skill && low < 4) {
            read.addSkill(low);
        } else if (kind == VideoGold && low == 0) {
            int amount;
            if (!in.integer(amount)) return fail(error, "the record's moves are cut short");
            read.addVideoGold(amount);
        } else {
            return fail(error, "the record holds a move of no known kind");
        }
    }
    if (!in.done()) return fail(error, "the record has bytes after its moves");
    *record = std::move(read);
    return true;
}

bool BRKRecord::readFile(const std::string& path, BRKRecord* record, std::string* error) {
    // Opened at the end, so tellg gives the size; a failed open gives -1.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) return fail(error, ("cannot read " + path).c_str());
    // Checked before the buffer of that size is allocated.
    if (size > kMaxFileBytes) return fail(error, "too large to be a game record");
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(&bytes[0], size)) return fail(error, ("cannot read " + path).c_str());
    return decode(bytes.data(), bytes.size(), record, error);
}
