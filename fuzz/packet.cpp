// Fuzzes the socket stream as the receive loop meets it: frames one after another, each read with the session
// key (scrambled and compressed payloads included), then written and read back twice: the header survives,
// and once the values JSON cannot carry (null, true, false) are gone the shape stays the same.
#include "net/Packet.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kKey = "fuzzkey";
// The receive buffer's size bounds a frame and what a payload may inflate to.
constexpr int kReceiveSize = 1 << 16;

// Writes `packet` with the session key and reads the frame into `copy`, which must match its header.
void writeAndRead(Packet& packet, Packet& copy) {
    packet.setKey(kKey);
    // Written frames are never compressed.
    packet.setFlag(packet.getFlag() & ~Packet::kFlagCompressed);
    std::vector<char> frame;
    int written = packet.writeJson(frame);
    if (written != static_cast<int>(frame.size()) || written != packet.getSize()) std::abort();
    if (copy.readJson(frame.data(), written, kKey, kReceiveSize) != written) std::abort();
    if (!copy.isValid() || copy.getFlag() != packet.getFlag() || copy.getType() != packet.getType() ||
        copy.getSRid() != packet.getSRid() || copy.getRequestID() != packet.getRequestID() ||
        copy.getTime() != packet.getTime())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size heap copy: payloads are unscrambled in place, and a read past the end is caught.
    std::vector<char> stream(data, data + size);
    char* at = stream.data();
    int left = static_cast<int>(size);
    while (left > 0) {
        int announced = Packet::announcedSize(at, left);
        if (announced < 0 || announced > kReceiveSize) break;
        if (Packet::isPacket(at, left) == 0) break;
        Packet packet;
        int used = packet.readJson(at, left, kKey, kReceiveSize);
        if (used != announced || used > left) std::abort();
        packet.dump("fuzz");
        if (packet.isValid() && used > Packet::kHeaderSize) {
            Packet once, twice;
            writeAndRead(packet, once);
            writeAndRead(once, twice);
            if (twice.size() != once.size()) std::abort();
        }
        at += used;
        left -= used;
    }
    return 0;
}
