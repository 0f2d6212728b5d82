// A nine-slice sprite with the layout mix-in, made from a sprite-sheet frame or else a file; a missing
// picture leaves it unchanged (or empty when new). Main thread only.
#pragma once

#include <string>

#include "eng/scene/Scale9Sprite.h"
#include "widgets/NvImpl.h"

class NvScale9Sprite : public eng::Scale9Sprite, public NvImpl {
public:
    // Never null.
    static NvScale9Sprite* create(const std::string& image, const eng::Size& size);
    // Keeps the current size.
    NvScale9Sprite* setImage(const std::string& image);
    eng::Size layout() override { return getContentSize(); }

protected:
    NvScale9Sprite() = default;
};
