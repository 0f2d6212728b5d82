/*
 * Turns property list XML into a tree of values and converts its leaves on request. Parsing walks
 * the XML recursively and keeps each scalar as text, so number conversion happens only when a
 * caller asks for it. Lookups of absent keys end at one shared empty value, which lets callers
 * read optional settings without checking first.
 */
#include "scene/PropertyList.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

#include "scene/Base64.h"

namespace eng {

struct PlistBuilder {
    // Bounds the recursion so that deeply nested input fails the parse instead of exhausting the
    // stack. The root counts as depth 0.
    static constexpr int kMaxDepth = 64;

    static bool build(const tinyxml2::XMLElement* e, PlistValue& out, int depth) {
        if (depth > kMaxDepth) return false;
        const char* name = e->Name();
        const char* text = e->GetText();
        if (std::strcmp(name, "dict") == 0) {
            out._type = PlistValue::Type::Dict;
            for (const auto* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
                // Elements that are not keys are skipped until the next key. A key takes the
                // element right after it as its value, and a key with nothing after it is dropped.
                if (std::strcmp(k->Name(), "key") != 0) continue;
                const auto* v = k->NextSiblingElement();
                if (!v) break;
                PlistValue value;
                if (!build(v, value, depth + 1)) return false;
                // A repeated key overwrites the earlier value, so the last one wins.
                out._dict[k->GetText() ? k->GetText() : ""] = std::move(value);
                k = v;
            }
        } else if (std::strcmp(name, "array") == 0) {
            out._type = PlistValue::Type::Array;
            for (const auto* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
                PlistValue value;
                if (!build(v, value, depth + 1)) return false;
                out._array.push_back(std::move(value));
            }
        } else if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
            out._type = PlistValue::Type::String;
            out._text = text ? text : "";
        } else if (std::strcmp(name, "integer") == 0) {
            out._type = PlistValue::Type::Integer;
            out._text = text ? text : "0";
        } else if (std::strcmp(name, "real") == 0) {
            out._type = PlistValue::Type::Real;
            out._text = text ? text : "0";
        } else if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            out._type = PlistValue::Type::Bool;
            out._text = name[0] == 't' ? "1" : "0";
        } else if (std::strcmp(name, "data") == 0) {
            out._type = PlistValue::Type::Data;
            out._text = base64::decode(text ? text : "");
        } else {
            // An unknown element becomes None without failing the parse, so callers that need a
            // dict must check for one.
            out._type = PlistValue::Type::None;
        }
        return true;
    }
};

// One static instance, so the returned reference stays valid and chained lookups through missing
// keys end here again.
static const PlistValue& none() {
    static const PlistValue value;
    return value;
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    auto it = _dict.find(key);
    return it == _dict.end() ? none() : it->second;
}

double PlistValue::asDouble(double fallback) const {
    switch (_type) {
        case Type::Integer:
        case Type::Real:
        case Type::Bool:
        case Type::String: {
            const char* s = _text.c_str();
            char* end = nullptr;
            double v = std::strtod(s, &end);
            // Only a leading number is needed: "12px" gives 12, while text with no number at its
            // start gives the fallback.
            return end == s ? fallback : v;
        }
        default:
            return fallback;
    }
}

int PlistValue::asInt(int fallback) const {
    double v = asDouble(static_cast<double>(fallback));
    // Written as a negated range test so that NaN fails it too; converting such values to int
    // would be undefined. Fractions are cut toward zero, so 2.9 gives 2.
    if (!(v > -2147483648.0 && v < 2147483648.0)) return fallback;
    return static_cast<int>(v);
}

bool PlistValue::asBool(bool fallback) const {
    // For strings the fallback is not used: unrecognised text without a leading number is false.
    if (_type == Type::String) return _text == "true" || _text == "YES" || asInt(0) != 0;
    return asDouble(fallback ? 1.0 : 0.0) != 0.0;
}

std::string PlistValue::asString() const { return _text; }

bool PlistValue::parse(const std::string& xml, PlistValue& out) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return false;
    // The plist wrapper is optional; without it the root element itself is the value.
    if (std::strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
    if (!root) return false;
    // Clears whatever the caller's value held before. Malformed XML returns earlier and leaves it
    // untouched, but exceeding the depth limit can leave it partly filled.
    out = PlistValue();
    return PlistBuilder::build(root, out, 0);
}

}  // namespace eng
