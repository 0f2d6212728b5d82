// One frame of the socket protocol: a 16-byte little-endian header (flag, type, sRID, request id, time, data
// length) and a JSON payload, scrambled (flag bit 0) and compressed (flag bit 1, read only) as the flag says.
// The packet's own value is the payload. One thread at a time per packet; writing a scrambled packet without a
// key of its own reads the central manager's session key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Obj.h"

class Packet : public Obj {
public:
    static constexpr int kHeaderSize = 16;
    static constexpr uint8_t kFlagScrambled = 0x01;
    static constexpr uint8_t kFlagCompressed = 0x02;
    // Packets with this flag are left out of the debug dump.
    static constexpr uint8_t kFlagQuiet = 0x20;
    // Inflating stops past this many bytes: four times what the server connection takes in one uncompressed
    // frame, so a few kilobytes of crafted stream cannot become a reply that costs a phone its memory (the value
    // budget of the parse, Obj::kMaxValues, bounds the rest).
    static constexpr int kMaxInflated = 4 * 1024 * 1024;
    // Deflate packs at best about 1032 to 1, so no valid payload inflates to more than this many times its size.
    static constexpr int kMaxInflateRatio = 1032;

    Packet();
    ~Packet() override;

    // The size of the whole frame at the front of `bytes`; 0 while it is incomplete; -1 when the header
    // announces a negative data length, which no frame can have.
    static int isPacket(const char* bytes, int length);
    // The size the header at the front of `bytes` announces, complete or not; 0 without a whole header, -1 for
    // a negative data length.
    static int announcedSize(const char* bytes, int length);
    // Reads the frame at the front of `bytes` (its payload is unscrambled in place) and returns its size, or
    // what isPacket returns when there is no whole frame. A payload that does not inflate, or does not parse,
    // leaves the value empty and isValid() false; one that inflates past min(`inflateLimit`, kMaxInflateRatio
    // times its size) also sets isOverLimit().
    int readJson(char* bytes, int length, const std::string& key, int inflateLimit = kMaxInflated);
    // Writes the frame into `out`, which holds getSize() bytes; returns its size.
    int writeJson(char* out);
    // Appends the frame to `out`; returns its size. Serialises the value once.
    int writeJson(std::vector<char>& out);

    virtual uint8_t getFlag() const { return _flag; }
    virtual void setFlag(uint8_t flag) { _flag = flag; }
    virtual char getRequestType() const { return _requestType; }
    virtual void setRequestType(char type) { _requestType = type; }
    virtual const std::string& getKey() const { return _key; }
    virtual void setKey(const std::string& key) { _key = key; }
    virtual uint16_t getType() const { return _type; }
    virtual void setType(uint16_t type) { _type = type; }
    virtual uint8_t getSRid() const { return _sRID; }
    virtual void setSRid(uint8_t sRID) { _sRID = sRID; }
    virtual uint32_t getRequestID() const { return _requestID; }
    virtual void setRequestID(uint32_t id) { _requestID = id; }
    virtual uint32_t getTime() const { return _time; }
    virtual void setTime(uint32_t time) { _time = time; }
    // The raw data's length when set, else the length of the value's compact JSON.
    virtual int getDataLength() const;

    void setCipher(bool on) { _flag = on ? (_flag | kFlagScrambled) : (_flag & ~kFlagScrambled); }
    bool isValid() const { return _valid; }
    // The last readJson stopped inflating at its bound.
    bool isOverLimit() const { return _overLimit; }
    // The payload bytes the last readJson took in after inflating (0 before any).
    int getReadLength() const { return _readLength; }
    int getSize() const { return kHeaderSize + getDataLength(); }
    // Raw data is written as it stands instead of the value; copied when `copy`, else taken over (malloc).
    void setData(char* bytes, int length, bool copy);
    const char* getData() const { return _data; }
    void freeData();

    // The debug dump in pieces of at most 5,120 characters; nothing for a quiet packet.
    std::vector<std::string> dump(const char* tag) const;
    // Writes the dump to the debug log; a release build writes nothing.
    void print(const char* tag) const;

private:
    // Header and payload into `out`; the payload is scrambled there when asked.
    int writeFrame(char* out, const char* payload, int length, bool scramble) const;
    // The scramble key for writing: the packet's own, else the session key.
    std::string writeKey() const;

    uint8_t _flag = 0;
    char _requestType = 0;
    uint16_t _type = 0;
    uint8_t _sRID = 128;
    uint32_t _requestID = 0;
    uint32_t _time = 0;
    std::string _key;
    char* _data = nullptr;
    int _dataLength = 0;
    bool _valid = true;
    bool _overLimit = false;
    int _readLength = 0;
};
