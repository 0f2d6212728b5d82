/*
 * Reads the text description of a texture atlas into pages, one per picture, and regions, the
 * named rectangles on them. createFromFile finds the file and passes its folder along, so that
 * page pictures are sought beside it; create then runs parse over the text. Parsing goes line by
 * line with a small state machine and stores a region only once the lines after its name are read.
 * Textures come later: getTexture fetches a page's picture on first request and remembers both
 * success and failure.
 */
#include "eng/skeleton/Atlas.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "eng/base/FileUtils.h"
#include "eng/base/Log.h"
#include "eng/scene/TextureCache.h"
#include "render/ImageCodec.h"

namespace eng {

namespace {

std::string trim(const std::string& s) {
    // Carriage returns go too, so files with Windows line ends parse the same.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Splits "a, b, c" into trimmed fields.
std::vector<std::string> fields(const std::string& value) {
    std::vector<std::string> out;
    std::stringstream in(value);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(trim(item));
    return out;
}

bool toInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    // strtol sets errno on overflow but does not clear it, so an old value would fail a good
    // number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Text left after the number fails, as in 12px. The limit of a million keeps later sums such
    // as x plus width far inside an int.
    if (*end != '\0' || errno != 0 || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

bool toInts(const std::string& value, int* out, size_t count) {
    std::vector<std::string> f = fields(value);
    // The count must match exactly: where two numbers are wanted, both 64 and 64,64,1 are refused.
    if (f.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!toInt(f[i], out[i])) return false;
    return true;
}

}  // namespace

Atlas* Atlas::create(const std::string& text, const std::string& directory, std::string* error) {
    Atlas* atlas = new Atlas();
    std::string why;
    if (!atlas->parse(text, directory, why)) {
        if (error) *error = why;
        atlas->release();
        return nullptr;
    }
    // The caller gets the reference that came with new and has to release it.
    return atlas;
}

Atlas* Atlas::createFromFile(const std::string& file, std::string* error) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        if (error) *error = "no file " + file;
        return nullptr;
    }
    size_t slash = path.find_last_of('/');
    std::string why;
    Atlas* atlas = create(FileUtils::getInstance()->getStringFromFile(path),
                          slash == std::string::npos ? std::string() : path.substr(0, slash), &why);
    if (!atlas) log::warn("atlas " + file + " does not load: " + why);
    // Empty after success, so an old message in the caller's string is cleared.
    if (error) *error = why;
    return atlas;
}

const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    // The first of several regions with the same name wins, whatever their index.
    for (const AtlasRegion& region : _regions)
        if (region.name == name) return &region;
    return nullptr;
}

Texture2D* Atlas::getTexture(AtlasPage& page) {
    if (!page.texture && !page.textureMissing && page.premultiplied) {
        // Decoding multiplies by alpha once more: undone on a texture of this page's own, outside the cache.
        page.texture = Texture2D::createWithFile(FileUtils::getInstance()->fullPathForFilename(page.path));
        if (page.texture) {
            std::vector<uint8_t> pixels = page.texture->getPixels();
            imagecodec::unpremultiply(pixels);
            page.texture->updatePixels(pixels.data());
        }
        // Set here as well, so that a failed load does not fall into the cache branch below.
        page.textureMissing = !page.texture;
    }
    if (!page.texture && !page.textureMissing) {
        page.texture = TextureCache::getInstance()->addImage(page.path);
        page.textureMissing = !page.texture;
        if (page.texture && page.magFilter == "Nearest") page.texture->setAliasTexParameters();
    }
    if (page.textureMissing && !page.missingLogged) {
        page.missingLogged = true;
        log::warn("atlas page " + page.path + " does not load: what is drawn from it is left out");
    }
    return page.texture.get();
}

bool Atlas::parse(const std::string& text, const std::string& directory, std::string& error) {
    enum class State { Page, PageFields, Region } state = State::Page;
    AtlasPage* page = nullptr;
    bool haveRegion = false;
    AtlasRegion region;
    int lineNumber = 0;

    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    // The older form has no "size:" line: the page picture's header gives it.
    auto sizePage = [&]() {
        if (!page || (page->width > 0 && page->height > 0)) return true;
        std::string path = FileUtils::getInstance()->fullPathForFilename(page->path);
        if (imagecodec::fileSize(path, page->width, page->height)) return true;
        error = "page " + page->name + " has no size, and its picture gives none";
        return false;
    };
    auto finishRegion = [&]() {
        if (!haveRegion) return true;
        // Cleared first, so a region is not stored twice when a blank line is followed by another
        // or by the end of the text.
        haveRegion = false;
        if (!sizePage()) return false;
        bool turned = region.degrees == 90;
        // Width and height are those of the upright picture; turned by 90 degrees, a 30x50 region
        // covers 50x30 on the page.
        int packedW = turned ? region.height : region.width;
        int packedH = turned ? region.width : region.height;
        // toInt lets negative numbers through, so they are refused here along with regions past
        // the page edge.
        if (region.width < 0 || region.height < 0 || region.x < 0 || region.y < 0 || region.x + packedW > page->width ||
            region.y + packedH > page->height) {
            error = "region " + region.name + " lies outside its page";
            return false;
        }
        // No original size given means nothing was trimmed off.
        if (region.originalWidth == 0 && region.originalHeight == 0) {
            region.originalWidth = region.width;
            region.originalHeight = region.height;
        }
        region.page = page;
        // Texture coordinates are fractions of the page: x 64 and width 32 on a page 256 wide give
        // u 0.25 and u2 0.375. The page must have its size by now, which is why sizePage runs
        // first.
        region.u = static_cast<float>(region.x) / page->width;
        region.v = static_cast<float>(region.y) / page->height;
        region.u2 = static_cast<float>(region.x + packedW) / page->width;
        region.v2 = static_cast<float>(region.y + packedH) / page->height;
        _regions.push_back(region);
        return true;
    };

    std::stringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        ++lineNumber;
        std::string line = trim(raw);
        // A blank line closes the page, and the next line with text names a new one.
        if (line.empty()) {
            if (!finishRegion()) return false;
            state = State::Page;
            continue;
        }
        size_t colon = line.find(':');
        if (state == State::Page) {
            // The page before may have had no regions, and then nothing has sized it yet.
            if (!sizePage()) return false;
            // Held by pointer, so the addresses kept in region.page stay good when _pages grows.
            _pages.push_back(std::make_unique<AtlasPage>());
            page = _pages.back().get();
            page->name = line;
            page->path = directory.empty() ? line : directory + "/" + line;
            state = State::PageFields;
            continue;
        }
        // Within a page, a line without a colon is a region's name, which also ends the region
        // before it.
        if (colon == std::string::npos) {
            if (!finishRegion()) return false;
            region = AtlasRegion();
            region.name = line;
            haveRegion = true;
            state = State::Region;
            continue;
        }
        std::string key = trim(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        // Fields before the first region name belong to the page. Unknown keys are passed over,
        // here and for regions.
        if (state == State::PageFields) {
            if (key == "size") {
                int wh[2];
                if (!toInts(value, wh, 2) || wh[0] <= 0 || wh[1] <= 0) return fail("bad page size");
                page->width = wh[0];
                page->height = wh[1];
            } else if (key == "format") {
                page->format = value;
            } else if (key == "filter") {
                std::vector<std::string> f = fields(value);
                if (f.size() != 2) return fail("bad filter");
                page->minFilter = f[0];
                page->magFilter = f[1];
            } else if (key == "repeat") {
                page->repeat = value;
            } else if (key == "pma") {
                page->premultiplied = value == "true";
            }
            continue;
        }
        int v[4];
        if (key == "rotate") {
            // Other angles stop the load, since the packing sums in finishRegion know only these
            // two.
            if (value == "true" || value == "90")
                region.degrees = 90;
            else if (value == "false" || value == "0")
                region.degrees = 0;
            else
                return fail("unsupported rotation " + value);
        } else if (key == "xy" || key == "size" || key == "orig" || key == "offset") {
            if (!toInts(value, v, 2)) return fail("bad " + key);
            if (key == "xy") {
                region.x = v[0];
                region.y = v[1];
            } else if (key == "size") {
                region.width = v[0];
                region.height = v[1];
            } else if (key == "orig") {
                region.originalWidth = v[0];
                region.originalHeight = v[1];
            } else {
                region.offsetX = static_cast<float>(v[0]);
                region.offsetY = static_cast<float>(v[1]);
            }
        } else if (key == "bounds" || key == "offsets") {
            // bounds holds xy and size in one line, offsets holds offset and orig: bounds of
            // 2,4,30,50 put a 30x50 region at 2,4.
            if (!toInts(value, v, 4)) return fail("bad " + key);
            if (key == "bounds") {
                region.x = v[0];
                region.y = v[1];
                region.width = v[2];
                region.height = v[3];
            } else {
                region.offsetX = static_cast<float>(v[0]);
                region.offsetY = static_cast<float>(v[1]);
                region.originalWidth = v[2];
                region.originalHeight = v[3];
            }
        } else if (key == "index") {
            if (!toInt(value, region.index)) return fail("bad index");
        }
    }
    // No line follows the last region to close it, and a last page without regions still needs its
    // size.
    if (!finishRegion() || !sizePage()) return false;
    if (_pages.empty()) {
        error = "no pages";
        return false;
    }
    // A page picture that is there but in no format decoded here would draw blank.
    for (const auto& p : _pages) {
        std::string path = FileUtils::getInstance()->fullPathForFilename(p->path);
        int w = 0, h = 0;
        // A picture that is absent passes this check and is logged by getTexture when first
        // wanted; only one that exists but cannot be read fails the atlas.
        if (!path.empty() && FileUtils::getInstance()->isFileExist(path) && !imagecodec::fileSize(path, w, h)) {
            error = "page " + p->name + " is not a picture that decodes here";
            return false;
        }
    }
    return true;
}

}  // namespace eng
