// assetgen_skeleton <source folder> <shared parts folder> <output folder>
// Builds <name>.json, <name>.atlas and <name>_atlas.png from content/skeletons/<name>/ (skeleton.json plus
// parts/**/*.svg), then reads them back with the engine's reader; any failure exits non-zero.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "PartSheet.h"
#include "SkeletonSource.h"
#include "assetgen/ImageIO.h"
#include "eng/skeleton/SkeletonJson.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& name, const std::string& why) {
    std::fprintf(stderr, "assetgen_skeleton: %s: %s\n", name.c_str(), why.c_str());
    return 1;
}

// Binary mode keeps the bytes as they are on disk, with no line-end translation. False means only
// that the file could not be opened; an empty file still succeeds.
bool readText(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

bool writeText(const fs::path& path, const std::string& text, std::string& error) {
    return assetgen::writeFileIfChanged(path.string(), std::vector<unsigned char>(text.begin(), text.end()), error);
}

}  // namespace

// Exit code 2 means a wrong argument count, 1 a build that failed with its reason on stderr, 0
// success.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: assetgen_skeleton <source folder> <shared parts folder> <output folder>\n");
        return 2;
    }
    const fs::path source = argv[1], shared = argv[2], out = argv[3];
    // The last path component names the outputs, so content/skeletons/ogre gives "ogre". The
    // argument must not end in a slash, since filename() would then be empty.
    const std::string name = source.filename().string();

    std::string text, error;
    if (!readText(source / "skeleton.json", text)) return fail(name, "no skeleton.json");
    skelgen::SkeletonSource skeleton;
    if (!skeleton.parse(text, error)) return fail(name, error);

    skelgen::PartSheet sheet(skeleton.resolution());
    std::error_code ec;
    const fs::path parts = source / "parts";
    std::vector<fs::path> files;
    // With an error code passed in, a missing parts folder yields the end iterator instead of
    // throwing, so a skeleton may be built from shared parts alone.
    for (fs::recursive_directory_iterator it(parts, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".svg") files.push_back(it->path());
    // Directory order is unspecified; sorting adds the parts in the same order on every run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // The region is the path below parts without its extension: parts/arm/upper.svg becomes
        // "arm/upper", with forward slashes on Windows too.
        std::string region = fs::relative(file, parts).replace_extension().generic_string();
        if (!sheet.addPart(region, file.string(), error)) return fail(name, error);
    }
    for (const std::string& part : skeleton.sharedParts())
        if (!sheet.addPart(part, (shared / (part + ".svg")).string(), error)) return fail(name, error);
    // Packing waits until own and shared parts are all in, and comes before expand(), which
    // resolves attachment sizes against the packed sheet.
    if (!sheet.pack(error)) return fail(name, error);

    std::string json;
    if (!skeleton.expand(sheet, name, json, error)) return fail(name, error);
    const std::string pageName = name + "_atlas.png";
    const std::string atlasText = sheet.atlasText(pageName, skeleton.olderAtlas());

    // The same reader the game uses must accept what we wrote (an older atlas is measured from its page picture,
    // so the picture goes first).
    fs::create_directories(out, ec);
    if (!assetgen::writePng(sheet.page(), (out / pageName).string(), error)) return fail(name, error);
    eng::RefPtr<eng::Atlas> atlas(eng::Atlas::create(atlasText, out.string(), &error));
    if (!atlas) return fail(name, "atlas: " + error);
    atlas->release();
    eng::SkeletonJson reader(atlas, 1.f);
    // The reader parses the JSON from memory, so neither text file is written unless both texts
    // were accepted. The page picture is already on disk by then.
    eng::RefPtr<eng::SkeletonData> data(reader.readSkeletonData(json));
    if (!data) return fail(name, "skeleton: " + reader.getError());
    data->release();
    // Loading without an error is not enough: one entry in this list fails the build, and the
    // first is reported.
    if (!reader.getNotDrawn().empty()) return fail(name, "skeleton uses what is not drawn: " + reader.getNotDrawn()[0]);

    if (!writeText(out / (name + ".atlas"), atlasText, error) || !writeText(out / (name + ".json"), json, error))
        return fail(name, error);
    return 0;
}
