#include "audio/SoundLength.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace eng::sound {

namespace {

// Longer than any sound a game plays: a header claiming more is damaged.
constexpr double kLongest = 3600.0;
// An Ogg page holds at most 27 + 255 + 255 * 255 bytes, so the last page starts within this many bytes of the end.
constexpr size_t kOggTail = 65307 + 27;
constexpr size_t kHead = 64;

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

uint64_t le64(const unsigned char* p) { return le32(p) | (uint64_t(le32(p + 4)) << 32); }

double bounded(double seconds) { return seconds > 0.0 && seconds <= kLongest ? seconds : 0.0; }

double oggLength(std::ifstream& in, const std::vector<unsigned char>& head, uint64_t size) {
    // First page: 27 header bytes, the segment table, then the identification packet "\x01vorbis", version,
    // channels and the sample rate.
    if (head.size() < 27) return 0.0;
    const size_t rateAt = 27 + head[26] + 1 + 6 + 4 + 1;
    if (head.size() < rateAt + 4 || head[27 + head[26]] != 1 || std::memcmp(&head[28 + head[26]], "vorbis", 6) != 0)
        return 0.0;
    const uint32_t rate = le32(&head[rateAt]);
    if (rate == 0) return 0.0;
    const uint64_t from = size > kOggTail ? size - kOggTail : 0;
    std::vector<unsigned char> tail(static_cast<size_t>(size - from));
    in.seekg(static_cast<std::streamoff>(from));
    if (!in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()))) return 0.0;
    for (size_t at = tail.size() >= 14 ? tail.size() - 14 : 0; at + 14 <= tail.size(); --at) {
        if (std::memcmp(&tail[at], "OggS", 4) == 0 && tail[at + 4] == 0) {
            const int64_t granule = static_cast<int64_t>(le64(&tail[at + 6]));
            if (granule >= 0) return bounded(static_cast<double>(granule) / rate);
        }
        if (at == 0) break;
    }
    return 0.0;
}

double wavLength(std::ifstream& in, uint64_t size) {
    uint32_t bytesPerSecond = 0;
    uint64_t at = 12;
    unsigned char chunk[8];
    while (at + 8 <= size) {
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return 0.0;
        const uint32_t length = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Format, channels, sample rate, then bytes per second.
            unsigned char format[12];
            if (length < 12 || !in.read(reinterpret_cast<char*>(format), 12)) return 0.0;
            bytesPerSecond = le32(format + 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (bytesPerSecond == 0) return 0.0;
            // A stream written before its size was known says more than the file holds.
            const uint64_t data = std::min<uint64_t>(length, size - at - 8);
            return bounded(static_cast<double>(data) / bytesPerSecond);
        }
        at += 8 + uint64_t(length) + (length & 1);
    }
    return 0.0;
}

}  // namespace

double lengthSeconds(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return 0.0;
    const std::streamoff end = in.tellg();
    if (end <= 0) return 0.0;
    const uint64_t size = static_cast<uint64_t>(end);
    std::vector<unsigned char> head(static_cast<size_t>(std::min<uint64_t>(size, kHead)));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()))) return 0.0;
    if (head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0) return oggLength(in, head, size);
    if (head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(&head[8], "WAVE", 4) == 0)
        return wavLength(in, size);
    return 0.0;
}

}  // namespace eng::sound
