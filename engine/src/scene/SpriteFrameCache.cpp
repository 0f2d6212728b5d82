/*
 * Reads sprite sheets in property list form and keeps their frames by name. Loading from a file
 * first finds the sheet's picture, then loadSheet turns the entries into frames measured in points
 * and stores them in _frames, with second names in _aliases. _framesOfSheet records which names a
 * file brought in, under the file name exactly as it was passed; that record both stops a second
 * load and tells removal what to erase. Look-ups try the frames first and then the aliases.
 */
#include "eng/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "eng/base/AssetWatch.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/Log.h"
#include "eng/scene/TextureCache.h"
#include "render/AssetPath.h"
#include "scene/PropertyList.h"

namespace eng {

namespace {

SpriteFrameCache* instance = nullptr;

// The numbers of "{{x,y},{w,h}}" or "{x,y}", in order.
std::vector<float> numbersOf(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot parses as nothing; stepping over it keeps the loop from standing
            // still.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

Rect rectOf(const PlistValue& v) {
    auto n = numbersOf(v.asString());
    // Too few numbers give an empty rectangle, which loadSheet later drops for its zero width.
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect::ZERO;
}

Vec2 pointOf(const PlistValue& v) {
    auto n = numbersOf(v.asString());
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2::ZERO;
}

Size sizeOf(const PlistValue& v) {
    Vec2 p = pointOf(v);
    return {p.x, p.y};
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!instance) instance = new SpriteFrameCache();
    return instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    std::string path = assetpath::resolve(plist);
    if (path.empty()) return false;
    PlistValue root;
    if (!PlistValue::parse(FileUtils::getInstance()->getStringFromFile(path), root) || !root.isDict()) return false;
    const PlistValue& meta = root["metadata"];
    // The picture's name is sought in this order: realTextureFileName, textureFileName, the target
    // entry, and last the sheet's own path with .png in place of its extension, so that
    // ui/menu.plist gives ui/menu.png.
    std::string textureName = meta["realTextureFileName"].asString();
    if (textureName.empty()) textureName = meta["textureFileName"].asString();
    // Newer exports name the picture apart from its extension under "target".
    const PlistValue& target = meta["target"];
    if (textureName.empty() && target.isDict() && !target["textureFileName"].asString().empty()) {
        std::string extension = target["textureFileExtension"].asString();
        if (extension.empty()) extension = ".png";
        if (extension[0] != '.') extension = "." + extension;
        textureName = target["textureFileName"].asString() + extension;
    }
    std::string texturePath;
    if (!textureName.empty()) {
        texturePath = assetpath::folderOf(path) + textureName;
        // The picture is expected beside the sheet; if nothing resolves there, the bare name is
        // left to the texture cache's own look-up.
        if (assetpath::resolve(texturePath).empty()) texturePath = textureName;
    } else {
        size_t dot = path.find_last_of('.');
        texturePath = (dot == std::string::npos ? path : path.substr(0, dot)) + ".png";
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) return false;
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    std::string path = assetpath::resolve(plist);
    if (path.empty() || !texture) return false;
    std::unordered_set<std::string> names;
    // The names are stored only after success, so a failed sheet is not marked as loaded and can
    // be tried again.
    if (!loadSheet(FileUtils::getInstance()->getStringFromFile(path), texture, &names, plist)) return false;
    _framesOfSheet[plist] = std::move(names);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithData(const std::string& plistText, Texture2D* texture) {
    // Without a name set these frames belong to no sheet: removeSpriteFramesFromFile cannot take
    // them out, but removeSpriteFrameByName and removeSpriteFrames can.
    return loadSheet(plistText, texture, nullptr, "from data");
}

bool SpriteFrameCache::loadSheet(const std::string& plistText, Texture2D* texture,
                                 std::unordered_set<std::string>* names, const std::string& sheetName) {
    if (!texture) return false;
    PlistValue root;
    if (!PlistValue::parse(plistText, root) || !root.isDict()) return false;
    const PlistValue& frames = root["frames"];
    if (!frames.isDict()) return false;
    int format = root["metadata"]["format"].asInt(0);
    // A sheet with no format number is read as format 0. The formats differ in their key names and
    // in whether a rectangle is stored as separate numbers or as one text.
    if (format < 0 || format > 3) return false;

    int dropped = 0;
    for (const auto& entry : frames.dict()) {
        const std::string& name = entry.first;
        const PlistValue& f = entry.second;
        ++dropped;  // until the frame is kept
        if (!f.isDict()) continue;
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        if (format == 0) {
            rect = {static_cast<float>(f["x"].asDouble()), static_cast<float>(f["y"].asDouble()),
                    static_cast<float>(f["width"].asDouble()), static_cast<float>(f["height"].asDouble())};
            offset = {static_cast<float>(f["offsetX"].asDouble()), static_cast<float>(f["offsetY"].asDouble())};
            original = {std::abs(static_cast<float>(f["originalWidth"].asDouble())),
                        std::abs(static_cast<float>(f["originalHeight"].asDouble()))};
        } else if (format == 1 || format == 2) {
            rect = rectOf(f["frame"]);
            offset = pointOf(f["offset"]);
            original = sizeOf(f["sourceSize"]);
            // Only format 2 reads the rotated key; in format 1 it is ignored.
            rotated = format == 2 && f["rotated"].asBool();
        } else {
            Size spriteSize = sizeOf(f["spriteSize"]);
            Rect textureRect = rectOf(f["textureRect"]);
            // spriteSize wins over the size in textureRect when it has a width.
            rect = {textureRect.origin, spriteSize.width > 0 ? spriteSize : textureRect.size};
            offset = pointOf(f["spriteOffset"]);
            original = sizeOf(f["spriteSourceSize"]);
            rotated = f["textureRotated"].asBool();
            // Recorded before the frame is checked. Should the frame be dropped, findFrame still
            // looks its name up and returns null if nothing is there.
            for (const auto& alias : f["aliases"].array()) _aliases[alias.asString()] = name;
        }
        // strtof reads "nan" and "inf", which slip through every comparison below.
        const float numbers[] = {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height,
                                 offset.x,      offset.y,      original.width,  original.height};
        if (!std::all_of(std::begin(numbers), std::end(numbers), [](float v) { return std::isfinite(v); })) continue;
        if (rect.size.width <= 0 || rect.size.height <= 0) continue;
        // A frame must lie inside its texture; anything else is a damaged sheet.
        float w = rotated ? rect.size.height : rect.size.width, h = rotated ? rect.size.width : rect.size.height;
        if (rect.origin.x < 0 || rect.origin.y < 0 || rect.origin.x + w > texture->getPixelsWide() ||
            rect.origin.y + h > texture->getPixelsHigh())
            continue;
        if (original.width <= 0 || original.height <= 0) original = rect.size;
        // Sheets count in pixels; frames in points.
        float scale = Director::getInstance()->getContentScaleFactor();
        if (!(scale > 0.f)) scale = 1.f;
        // Scaled after the bounds check, which compares pixels with pixels. With a scale of 2, a
        // 60x80 rectangle at 20,40 becomes one of 30x40 points at 10,20.
        rect = {rect.origin / scale, rect.size / scale};
        RefPtr<SpriteFrame> frame(
            SpriteFrame::createWithTexture(texture, rect, rotated, offset / scale, original / scale));
        _frames[name] = frame;
        if (names) names->insert(name);
        --dropped;
    }
    if (dropped > 0)
        log::warn("sheet " + sheetName + " loads without " + std::to_string(dropped) +
                  " damaged frames or frames outside its picture");
    // Dropped entries cost a warning, not the sheet: the load counts as done even if no frame was
    // kept.
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame && !name.empty()) _frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    SpriteFrame* frame = findFrame(name);
    assetwatch::asked(assetwatch::Kind::Frame, name, frame != nullptr);
    return frame;
}

SpriteFrame* SpriteFrameCache::findFrame(const std::string& name) const {
    auto it = _frames.find(name);
    if (it != _frames.end()) return it->second.get();
    auto alias = _aliases.find(name);
    if (alias == _aliases.end()) return nullptr;
    // One step only: an alias of an alias is not followed.
    it = _frames.find(alias->second);
    return it == _frames.end() ? nullptr : it->second.get();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _framesOfSheet.count(plist) != 0;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { _frames.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = _framesOfSheet.find(plist);
    if (it == _framesOfSheet.end()) return;
    for (const auto& name : it->second) _frames.erase(name);
    // Erased last, because the loop reads the names out of this entry. With it gone, the same file
    // can be loaded again.
    _framesOfSheet.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    _frames.clear();
    _aliases.clear();
    // Left in place, these records would make a later addSpriteFramesWithFile return early with no
    // frames in the cache.
    _framesOfSheet.clear();
}

}  // namespace eng
