// JSON text to and from RapidJSON values.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/Obj.h"
#include "data/entry.h"

namespace entry {

void jsonToByte(rapidjson::Value& value, char*& out, int& length) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    length = static_cast<int>(buffer.GetSize());
    out = static_cast<char*>(std::malloc(buffer.GetSize() > 0 ? buffer.GetSize() : 1));
    if (!out) std::abort();
    std::memcpy(out, buffer.GetString(), buffer.GetSize());
}

namespace {

// Whether objects and arrays nest at most Obj::kMaxDepth deep and the text holds at most Obj::kMaxValues values
// (text inside strings skipped), so the recursive parse below cannot run out of stack and a reply cannot cost
// more than its budget. Values are counted from above: one for the root, one for each ':' in an object, one for
// each '[' and each ',' in an array.
bool shapeWithinLimits(const char* text, int length) {
    std::vector<bool> inArray(Obj::kMaxDepth + 1, false);
    int depth = 0;
    long long values = 1;
    bool inString = false;
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > Obj::kMaxDepth) return false;
            inArray[depth] = c == '[';
            if (c == '[') ++values;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        } else if ((c == ',' && depth > 0 && inArray[depth]) || (c == ':' && depth > 0 && !inArray[depth])) {
            ++values;
        }
        if (values > Obj::kMaxValues) return false;
    }
    return true;
}

// The reader's events handed to `to`, numbers read from their literal by readJsonNumber.
template <typename Handler>
struct ExactNumbers {
    Handler& to;
    bool Null() { return to.Null(); }
    bool Bool(bool b) { return to.Bool(b); }
    bool Int(int n) { return to.Int(n); }
    bool Uint(unsigned n) { return to.Uint(n); }
    bool Int64(int64_t n) { return to.Int64(n); }
    bool Uint64(uint64_t n) { return to.Uint64(n); }
    bool Double(double n) { return to.Double(n); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        JsonNumber number;
        if (!readJsonNumber(text, length, number)) return false;
        if (number.kind == JsonNumber::Signed) return to.Int64(number.i);
        if (number.kind == JsonNumber::Unsigned) return to.Uint64(number.u);
        return to.Double(number.d);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return to.String(text, length, copy); }
    bool StartObject() { return to.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return to.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType members) { return to.EndObject(members); }
    bool StartArray() { return to.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return to.EndArray(elements); }
};

// Long whole numbers (past the 64-bit range they become doubles), and whatever the short path leaves: the
// bounds and rounding of strtoll, strtoull and strtod.
bool readLongNumber(const char* text, size_t length, JsonNumber& out) {
    const std::string literal(text, length);
    if (literal.empty()) return false;
    char* end = nullptr;
    if (literal.find_first_of(".eE") == std::string::npos) {
        errno = 0;
        if (literal[0] == '-') {
            long long whole = std::strtoll(literal.c_str(), &end, 10);
            if (errno == 0 && *end == '\0') {
                out.kind = JsonNumber::Signed;
                out.i = whole;
                return true;
            }
        } else {
            unsigned long long whole = std::strtoull(literal.c_str(), &end, 10);
            if (errno == 0 && *end == '\0') {
                out.kind =
                    whole <= static_cast<unsigned long long>(LLONG_MAX) ? JsonNumber::Signed : JsonNumber::Unsigned;
                out.i = static_cast<long long>(whole);
                out.u = whole;
                return true;
            }
        }
    }
    errno = 0;
    double value = std::strtod(literal.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value)) return false;
    out.kind = JsonNumber::Real;
    out.d = value;
    return true;
}

}  // namespace

bool readJsonNumber(const char* text, size_t length, JsonNumber& out) {
    if (length == 0) return false;
    // Most literals are short whole numbers or plain decimals: read those without a copy. Eighteen digits always
    // fit a signed 64-bit number; anything longer, or anything from_chars leaves, takes the general path below.
    const char* end = text + length;
    const bool negative = text[0] == '-';
    const char* digits = text + (negative ? 1 : 0);
    const char* at = digits;
    unsigned long long whole = 0;
    while (at < end && at - digits <= 18 && *at >= '0' && *at <= '9') whole = whole * 10 + unsigned(*at++ - '0');
    if (at == end && at > digits && at - digits <= 18) {
        out.kind = JsonNumber::Signed;
        out.i = negative ? -static_cast<long long>(whole) : static_cast<long long>(whole);
        out.u = whole;
        return true;
    }
#ifdef __cpp_lib_to_chars
    // Not every standard library reads doubles with from_chars (the browser build's does not).
    if (at < end && (*at == '.' || *at == 'e' || *at == 'E')) {
        double value = 0;
        const std::from_chars_result read = std::from_chars(text, end, value);
        if (read.ec == std::errc() && read.ptr == end && std::isfinite(value)) {
            out.kind = JsonNumber::Real;
            out.d = value;
            return true;
        }
    }
#endif
    return readLongNumber(text, length, out);
}

bool byteToJson(rapidjson::Document& document, const char* data, int length) {
    if (!data || length <= 0) return false;
    document.SetObject();
    if (!shapeWithinLimits(data, length)) return false;
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::memcpy(text.data(), data, static_cast<size_t>(length));
    text[static_cast<size_t>(length)] = '\0';
    // Numbers come as their literal and are read exactly: the writer's shortest form of a double reads back as
    // that double.
    bool parsed = false;
    auto parse = [&](rapidjson::Document& handler) {
        ExactNumbers<rapidjson::Document> exact{handler};
        rapidjson::Reader reader;
        rapidjson::StringStream stream(text.data());
        parsed = !reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, exact).IsError();
        return parsed;
    };
    document.Populate(parse);
    return parsed;
}

}  // namespace entry
