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

// Whether objects and arrays in the zero-terminated `text` nest at most `limit` deep (strings skipped), so
// the recursive parse below cannot run out of stack on hostile input. strcspn jumps between the few
// characters that matter.
bool nestingWithin(const char* text, int limit) {
    int depth = 0;
    for (const char* p = text + std::strcspn(text, "\"[]{}"); *p; p += std::strcspn(p, "\"[]{}")) {
        char c = *p++;
        if (c == '"') {
            // Skip the string: up to the closing quote that no backslash escapes.
            for (p += std::strcspn(p, "\"\\"); *p == '\\'; p += std::strcspn(p, "\"\\"))
                if (*++p) ++p;
            if (!*p) return true;
            ++p;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else {
            --depth;
        }
    }
    return true;
}

} // namespace

bool byteToJson(rapidjson::Document& document, const char* data, int length) {
    if (!data || length <= 0) return false;
    document.SetObject();
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::memcpy(text.data(), data, static_cast<size_t>(length));
    text[static_cast<size_t>(length)] = '\0';
    if (!nestingWithin(text.data(), Obj::kMaxDepth)) return false;
    document.Parse(text.data());
    return !document.HasParseError();
}

} // namespace entry
