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

}  // namespace

bool byteToJson(rapidjson::Document& document, const char* data, int length) {
    if (!data || length <= 0) return false;
    document.SetObject();
    if (!shapeWithinLimits(data, length)) return false;
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::memcpy(text.data(), data, static_cast<size_t>(length));
    text[static_cast<size_t>(length)] = '\0';
    // Exactly: the writer's shortest form of a double reads back as that double.
    document.Parse<rapidjson::kParseFullPrecisionFlag>(text.data());
    return !document.HasParseError();
}

}  // namespace entry
