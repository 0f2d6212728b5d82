// The art manifest (content/art/manifest.json): every picture the game loads, the sheet or
// loose file it goes into, its SVG source and its size in design units, plus the names the
// game requires. Reads the manifest file only. Any thread.
#pragma once

#include <string>
#include <vector>

namespace art {

enum class Trim { None, X, XY };  // crop transparent margins: none, left/right only, all sides

struct SheetSettings {
    std::string name;     // "brk"
    std::string texture;  // "brk.png"
    std::string plist;    // "brk.plist"
    int padding = 2;
    int extrude = 1;
};

// One output picture; glyph sets ("brk_%c.png" with "chars") are expanded to one entry per character.
struct ArtEntry {
    std::string name;    // frame or file name the game asks for
    std::string sheet;   // empty: a loose file in the assets folder
    std::string source;  // SVG path relative to the art folder
    int width = 0;       // the SVG's declared size in design units
    int height = 0;
    std::string text;  // replaces {{text}} in the source (glyphs and texts as pictures)
    Trim trim = Trim::None;
    int quality = 90;  // JPEG files only
};

struct Manifest {
    std::vector<SheetSettings> sheets;
    std::vector<ArtEntry> entries;
    std::vector<std::string> required;  // expanded names the game asks for

    const SheetSettings* findSheet(const std::string& name) const;
    const ArtEntry* findEntry(const std::string& name) const;
    std::vector<const ArtEntry*> entriesOf(const std::string& sheet) const;
};

// Parses and checks the manifest: known sheets, unique names, positive sizes, patterns
// with their expansion lists. On failure returns false with the reason in `error`.
bool loadManifest(const std::string& path, Manifest& out, std::string& error);
bool parseManifest(const std::string& json, Manifest& out, std::string& error);

}  // namespace art
