// JSON text to and from RapidJSON values.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <cstring>
#include <vector>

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

bool byteToJson(rapidjson::Document& document, const char* data, int length) {
    if (!data || length <= 0) return false;
    document.SetObject();
    std::vector<char> text(data, data + length);
    text.push_back('\0');
    // Iterative parsing gives the same values and keeps hostile nesting off the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data());
    return !document.HasParseError();
}

} // namespace entry
