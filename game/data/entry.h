// Free helpers every part of the game calls: design scale and screen size, clocks, colour, files over
// eng::FileUtils, Base64, the XOR-chain scrambler and scrambled files, money formats, placeholders, splitting,
// JSON bytes.
// Scale, screen and game clock belong to the main thread; realTime, sleepin and the scramblers are safe anywhere.
#pragma once

#include <rapidjson/fwd.h>

#include <string>
#include <vector>

#include "eng/base/Types.h"

class Obj;
class TextSource;

namespace entry {

// Design units per screen point (640 / screen width), set once at start-up.
extern float _scale;
// The visible screen size, set when the configuration loads.
extern eng::Size _screenSize;
// Seconds of game time, advanced only by the frame step. A double: a float stops moving under a frame's dt
// after about 146 hours and runs fast well before that.
extern double _currentTime;

eng::Size& ScreenSize();
float& ScreenWidth();
float& ScreenHeight();

// Design units to screen points.
float scalef(const float& v);
eng::Size scalef(const float& w, const float& h);
eng::Rect scalef(const float& x, const float& y, const float& w, const float& h);
// Screen points to design units, truncated toward zero.
int unscalef(const float& v);

double currentTime();
// Wall-clock milliseconds since the Unix epoch.
long long realTime();
void sleepin(const int& ms);

// 0xRRGGBB to a colour.
eng::Color3B color(const int& rgb);

bool createFolder(const std::string& path);
bool removeFolder(const std::string& path);
// Replaces the file at `path` with exactly `length` bytes.
bool writeFile(const std::string& path, const char* data, int length);
// The whole file (relative names through the search paths) in a malloc block the caller frees; returns its
// length, 0 with `out` null for a missing or empty file.
int readFile(const std::string& path, char*& out);
// The absolute value of the engine's size, so a missing file (size -1) gives 1.
long long getFileSize(const std::string& path);

std::string encodeBase64(const char* data, int length);
std::string encodeBase64(const std::string& data);
// "" when the length is 0 or not a multiple of 4, or the text is not Base64.
std::string decodeBase64(const char* data, int length);
std::string decodeBase64(const std::string& data);
// A malloc block the caller frees. Input whose length is not a multiple of 4 comes back copied as it is;
// no input gives null with `outLength` untouched; text that is not Base64 gives null and 0.
char* decodeBase64(const char* data, int length, int& outLength);
// RFC 4648 base64url: encoded without padding; decoded with or without it. False, leaving `bytes` as it was, for
// any other character, a length no encoder gives, or set bits past the last byte.
std::string encodeBase64Url(const std::string& data);
bool decodeBase64Url(const std::string& text, std::string* bytes);

// In place; c[i] = p[i] ^ key[i mod K] ^ c[i - 1]. An empty key leaves the bytes as they are.
void xorEncrypt(unsigned char* data, int length, const std::string& key);
void xorDecrypt(unsigned char* data, int length, const std::string& key);
// Writes `value` as a scrambled file: key length, a fresh printable key of `keyLength` (1-32767) characters,
// then the value's byte form scrambled under it. Returns whether the file was written.
bool encryptAndSave(Obj* value, const std::string& path, int keyLength);
// Reads a scrambled file into `value`: the one reader of the format. A missing or empty file, or one whose key
// is cut short, leaves it unchanged; an empty key means the byte form follows unscrambled; damaged bytes give
// what could be read. Returns true only for a file read to its end without damage.
bool openAndDecrypt(Obj* value, const std::string& path);

// Scores and gold: "1.234.567", then K, M, B units once the number reaches 10^power.
std::string formatMoney(long long value, int power);
// Short form with a decimal comma: "1,25K", "2M".
std::string formatMoney2(long long value, bool full);
// `format` with each "%s" replaced by the next argument; every other character, "%" included, stays as it is,
// and a "%s" past the last argument is kept. The text is never used as a printf format.
std::string fillText(const std::string& format, const std::vector<std::string>& arguments);

// Appends the pieces of `text` cut at every `delimiter` to `out`; a trailing empty piece is dropped.
void split(const std::string& text, char delimiter, std::vector<std::string>& out);
std::vector<std::string> split(const std::string& text, char delimiter);

// A JSON number literal read exactly (the nearest double, correctly rounded): a whole number that fits 64 bits
// stays whole, signed or, past the signed range, unsigned; any other is a double. False past the double range.
struct JsonNumber {
    enum Kind { Signed, Unsigned, Real } kind = Real;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
};
bool readJsonNumber(const char* text, size_t length, JsonNumber& out);

// Compact JSON of `value` in a malloc block of exactly `length` bytes (no terminating zero); the caller frees it.
void jsonToByte(rapidjson::Value& value, char*& out, int& length);
// Parses the bytes as JSON into `document`, numbers exactly; false (document untouched) without bytes, false on
// a parse error, on nesting deeper than Obj::kMaxDepth or on more than Obj::kMaxValues values.
bool byteToJson(rapidjson::Document& document, const char* data, int length);

// Where getString reads texts; null (the default) makes every text "".
void setTextSource(TextSource* source);
TextSource* getTextSource();
// The client text `id` of the current language.
std::string getString(int id);
// A server-sent text in the current language.
std::string getString(Obj* value);

}  // namespace entry
