// JSON text to and from RapidJSON values.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <cstring>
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

// Whether objects and arrays nest at most `limit` deep (text inside strings skipped), so the recursive
// parse below cannot run out of stack on hostile input.
bool nestingWithin(const char* text, int length, int limit) {
    int depth = 0;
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
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

bool byteToJson(rapidjson::Document& document, const char* data, int length) {
    if (!data || length <= 0) return false;
    document.SetObject();
    if (!nestingWithin(data, length, Obj::kMaxDepth)) return false;
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::memcpy(text.data(), data, static_cast<size_t>(length));
    text[static_cast<size_t>(length)] = '\0';
    document.Parse(text.data());
    return !document.HasParseError();
}

}  // namespace entry
