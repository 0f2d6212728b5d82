// Sprite frames by name, filled from property-list sheets (formats 0 to 3: rect, offset, rotated, source
// size, aliases). A sheet's texture comes from its metadata, or from the sheet's name with .png. Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "eng/base/Ref.h"
#include "eng/scene/SpriteFrame.h"

namespace eng {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // False when the sheet or its texture cannot be read. Loading the same sheet again does nothing.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Parses sheet text already in memory; frames use `texture`.
    bool addSpriteFramesWithData(const std::string& plistText, Texture2D* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    SpriteFrame* findFrame(const std::string& name) const;
    bool loadSheet(const std::string& plistText, Texture2D* texture, std::unordered_set<std::string>* names,
                   const std::string& sheetName);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> _frames;
    std::unordered_map<std::string, std::string> _aliases;
    std::unordered_map<std::string, std::unordered_set<std::string>> _framesOfSheet;
};

}  // namespace eng
