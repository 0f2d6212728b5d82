// Reads the frames and metadata of a format-2 sprite-sheet property list with tinyxml2,
// independently of the writer, for the art tests. Test-only; any thread.
#pragma once

#include <tinyxml2.h>

#include <cstdio>
#include <map>
#include <string>

// The non-zero defaults for offset and source corner are values the sheet test does not expect, so
// an entry that readPlist could not parse shows up there as a mismatch.
struct PlistFrame {
    int x = 0, y = 0, w = 0, h = 0;
    int offX = 1, offY = 1;
    bool rotated = true;
    int srcX = -1, srcY = -1, srcW = 0, srcH = 0;
    int sizeW = 0, sizeH = 0;
};

struct PlistSheet {
    std::map<std::string, PlistFrame> frames;
    int format = 0;
    std::string texture;
    int width = 0, height = 0;
};

// Keys and values are siblings in a property list dictionary, so the value is whatever element
// follows the matching key. The first of two equal keys wins. A null dict, a missing key or a key
// with nothing after it gives null.
inline const tinyxml2::XMLElement* plistValue(const tinyxml2::XMLElement* dict, const std::string& key) {
    for (auto* k = dict ? dict->FirstChildElement("key") : nullptr; k; k = k->NextSiblingElement("key"))
        if (k->GetText() && key == k->GetText()) return k->NextSiblingElement();
    return nullptr;
}

// An element without text, such as an empty boolean, reads as an empty string, just like a missing
// key. The sscanf calls in readPlist then match nothing and leave the defaults alone.
inline std::string plistString(const tinyxml2::XMLElement* dict, const std::string& key) {
    auto* v = plistValue(dict, key);
    return v && v->GetText() ? v->GetText() : "";
}

// False means the file did not load or has no "frames" or "metadata" entry. A single unreadable
// field is not reported, and entries already in out.frames stay.
inline bool readPlist(const std::string& path, PlistSheet& out) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return false;
    auto* root = doc.FirstChildElement("plist");
    auto* top = root ? root->FirstChildElement("dict") : nullptr;
    auto* frames = plistValue(top, "frames");
    auto* meta = plistValue(top, "metadata");
    if (!frames || !meta) return false;
    for (auto* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        auto* d = k->NextSiblingElement("dict");
        PlistFrame f;
        // For example, "{{2,3},{20,26}}" gives x 2, y 3, w 20 and h 26.
        std::sscanf(plistString(d, "frame").c_str(), "{{%d,%d},{%d,%d}}", &f.x, &f.y, &f.w, &f.h);
        std::sscanf(plistString(d, "offset").c_str(), "{%d,%d}", &f.offX, &f.offY);
        auto* rot = plistValue(d, "rotated");
        // A property list boolean is carried by the element's name, not by its text. A missing
        // entry counts as not rotated, so the struct's default never survives this line.
        f.rotated = rot && std::string(rot->Name()) == "true";
        std::sscanf(plistString(d, "sourceColorRect").c_str(), "{{%d,%d},{%d,%d}}", &f.srcX, &f.srcY, &f.srcW, &f.srcH);
        std::sscanf(plistString(d, "sourceSize").c_str(), "{%d,%d}", &f.sizeW, &f.sizeH);
        out.frames[k->GetText() ? k->GetText() : ""] = f;
    }
    auto* format = plistValue(meta, "format");
    if (format) format->QueryIntText(&out.format);
    out.texture = plistString(meta, "textureFileName");
    std::sscanf(plistString(meta, "size").c_str(), "{%d,%d}", &out.width, &out.height);
    return true;
}
