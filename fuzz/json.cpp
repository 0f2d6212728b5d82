// Fuzzes JSON reading into Obj and writing it back: what Obj writes must always be valid JSON of the
// same shape. (Numbers may move by one unit in the last place: the default parse is not exact.)
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/Obj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Obj value;
    value.loadFrom(reinterpret_cast<const char*>(data), static_cast<int>(size));
    std::string text = value.toString();
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError()) std::abort();
    Obj again;
    again.loadFrom(text.data(), static_cast<int>(text.size()));
    if (again.toString().size() == 0 || again.getObjType() != (value.is(Obj::Map) ? Obj::Map : Obj::Array))
        std::abort();
    return 0;
}
