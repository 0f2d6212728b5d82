// A short string, typically a signed number, shown as a row of pictures, one NvSprite per character, named
// by a pattern such as "brk_%c.png". A horizontal NvLinear that wraps its row, bottoms on the base line; a
// new string reuses the sprites of characters that stay. Colour and opacity reach every character.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "widgets/NvLinear.h"

class NvFrameCache;
class NvSprite;

class NvLabelImage : public NvLinear {
public:
    // `spacing` is the gap after every character but the last, `spaceAdvance` the width a space takes.
    static NvLabelImage* create(const std::string& pattern, float spacing, float spaceAdvance);

    virtual NvFrameCache* getFrameCache() { return _frameCache; }
    // Not owned; frames are looked up through it when set.
    virtual NvLabelImage* setFrameCache(NvFrameCache* cache);
    // Rebuilds the row and lays it out at once; no effect when equal to the current string.
    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return _string; }

    // A row wider than `width` is scaled down to it, keeping the anchor in place; 0 (the default) never scales.
    // A label given a width owns its scale.
    NvLabelImage* setMaxWidth(float width);
    float getMaxWidth() const { return _maxWidth; }

    // A different pattern drops every character picture and empties the string.
    NvLabelImage* setPattern(const std::string& pattern);
    const std::string& getPattern() const { return _pattern; }
    // The sprites now showing `c`, in the order of the string.
    std::vector<NvSprite*> getSprites(char c) const;

protected:
    NvLabelImage(const std::string& pattern, float spacing, float spaceAdvance);

private:
    NvSprite* makeImage(char c, int z);
    // The pattern with its %c conversion replaced by `c` (and %% by %).
    std::string imageName(char c) const;
    void fitWidth();

    std::string _string;
    float _spacing;
    float _spaceAdvance;
    std::string _pattern;
    // The character map, flat: each character of the string with its sprite (a child of the label), in the
    // string's order, so the list for one character is its entries in order. Strings are a few characters long.
    struct Character {
        char c;
        NvSprite* image;
    };
    std::vector<Character> _characters;
    std::vector<Character> _pool;  // the previous map while a new string takes from it
    NvFrameCache* _frameCache = nullptr;
    float _maxWidth = 0.f;
};
