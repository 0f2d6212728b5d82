// Reads Apple XML property lists (dict, array, string, integer, real, true/false, data, date) into a value
// tree, for sprite sheets and particle files. Parsing only; safe on any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng {

class PlistValue {
public:
    enum class Type { None, Dict, Array, String, Integer, Real, Bool, Data };

    Type type() const { return _type; }
    bool isDict() const { return _type == Type::Dict; }

    // Dict lookup; a missing key gives the shared None value.
    const PlistValue& operator[](const std::string& key) const;
    const std::map<std::string, PlistValue>& dict() const { return _dict; }
    const std::vector<PlistValue>& array() const { return _array; }
    // Numbers, bools and numeric strings convert; anything else gives the fallback.
    double asDouble(double fallback = 0.0) const;
    int asInt(int fallback = 0) const;
    bool asBool(bool fallback = false) const;
    // Strings as written, numbers in decimal, data as its raw bytes.
    std::string asString() const;
    bool has(const std::string& key) const { return _dict.count(key) != 0; }

    // False on malformed XML or when the root is not a property list.
    static bool parse(const std::string& xml, PlistValue& out);

private:
    friend struct PlistBuilder;
    Type _type = Type::None;
    std::string _text;
    std::map<std::string, PlistValue> _dict;
    std::vector<PlistValue> _array;
};

}  // namespace eng
