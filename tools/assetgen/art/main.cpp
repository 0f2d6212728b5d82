// assetgen_art: builds the game's pictures from content/art.
//   assetgen_art --manifest FILE --art DIR --out DIR [--sheet NAME]... [--file NAME]...
// With neither --sheet nor --file every sheet and loose file is built. Unchanged outputs are
// left untouched. Exit status 0 on success, 1 on any error (reported on stderr).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Manifest.h"
#include "Picture.h"
#include "SpriteSheet.h"
#include "assetgen/ImageIO.h"

namespace {

// The length test must come first: for a string shorter than the tail, s.size() - n would wrap
// around to a huge position.
bool endsWith(const std::string& s, const char* tail) {
    std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Renders every picture of the sheet before packing, so a single bad entry stops the build while
// the old sheet files are still in place. Names and pictures grow together, which gives packSheet
// the parallel lists it needs.
bool buildSheet(const art::Manifest& manifest, const art::SheetSettings& settings, const std::string& artRoot,
                const std::string& outDir, std::string& error) {
    std::vector<std::string> names;
    std::vector<assetgen::Image> pictures;
    for (const art::ArtEntry* e : manifest.entriesOf(settings.name)) {
        assetgen::Image img;
        if (!art::renderPicture(*e, artRoot, img, error)) return false;
        names.push_back(e->name);
        pictures.push_back(std::move(img));
    }
    art::BuiltSheet sheet;
    // The && chain writes only after successful packing, and `error` holds the reason from
    // whichever step failed.
    return art::packSheet(settings, names, pictures, sheet, error) && art::writeSheet(settings, sheet, outDir, error);
}

// The extension of the entry's name picks the encoder. JPEG has no alpha, so transparent areas end
// up on writeJpeg's default black background.
bool buildFile(const art::ArtEntry& entry, const std::string& artRoot, const std::string& outDir, std::string& error) {
    assetgen::Image img;
    if (!art::renderPicture(entry, artRoot, img, error)) return false;
    std::string path = outDir + "/" + entry.name;
    if (endsWith(entry.name, ".jpg") || endsWith(entry.name, ".jpeg"))
        return assetgen::writeJpeg(img, path, entry.quality, error);
    return assetgen::writePng(img, path, error);
}

// Returns the failure status itself, so main can pass it straight on.
int usage() {
    std::fprintf(stderr,
                 "usage: assetgen_art --manifest FILE --art DIR --out DIR [--sheet NAME]... [--file NAME]...\n");
    return 1;
}

}  // namespace

// Builds the sheets first, then the loose files, and stops at the first error. Outputs finished
// before that point stay on disk.
int main(int argc, char** argv) {
    std::string manifestPath, artRoot, outDir;
    std::vector<std::string> sheets, files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Every option takes a value, so a last argument without a partner is a usage error,
        // whatever it is. The increment below consumes the value, so a value that looks like an
        // option is still taken as a value.
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (arg == "--manifest")
            manifestPath = value;
        else if (arg == "--art")
            artRoot = value;
        else if (arg == "--out")
            outDir = value;
        else if (arg == "--sheet")
            sheets.push_back(value);
        else if (arg == "--file")
            files.push_back(value);
        else
            return usage();
    }
    if (manifestPath.empty() || artRoot.empty() || outDir.empty()) return usage();

    art::Manifest manifest;
    std::string error;
    if (!art::loadManifest(manifestPath, manifest, error)) {
        std::fprintf(stderr, "assetgen_art: %s\n", error.c_str());
        return 1;
    }
    // The defaults apply only when both lists are empty: with just --file given, no sheet is
    // built. Loose entries have an empty sheet name, hence entriesOf("").
    if (sheets.empty() && files.empty()) {
        for (const art::SheetSettings& s : manifest.sheets) sheets.push_back(s.name);
        for (const art::ArtEntry* e : manifest.entriesOf("")) files.push_back(e->name);
    }
    for (const std::string& name : sheets) {
        const art::SheetSettings* settings = manifest.findSheet(name);
        // A failed lookup gives no message of its own, so it is set here. The test below
        // short-circuits before the null pointer is dereferenced.
        if (!settings) error = "no sheet named " + name;
        if (!settings || !buildSheet(manifest, *settings, artRoot, outDir, error)) {
            std::fprintf(stderr, "assetgen_art: %s\n", error.c_str());
            return 1;
        }
    }
    for (const std::string& name : files) {
        const art::ArtEntry* entry = manifest.findEntry(name);
        // An entry that exists but belongs to a sheet is refused too, since its picture is
        // delivered inside that sheet.
        if (!entry || !entry->sheet.empty()) error = "no loose file named " + name;
        if (!entry || !entry->sheet.empty() || !buildFile(*entry, artRoot, outDir, error)) {
            std::fprintf(stderr, "assetgen_art: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
