// A sprite that server images can be put on: it remembers the resource id it shows or waits for, so a late
// download never lands on a sprite that was reused for another picture. The toolkit's NvSprite builds on it.
// Main thread only.
#pragma once

#include <string>

#include "eng/scene/Sprite.h"

class ImageSprite : public eng::Sprite {
public:
    static ImageSprite* create();

    long long getResourceID() const { return _resourceID; }
    ImageSprite* setResourceID(long long id) {
        _resourceID = id;
        return this;
    }
    // Shows the picture at `path` (a file); a missing one leaves the sprite as it was.
    virtual void setImage(const std::string& path);

protected:
    ImageSprite() = default;

private:
    long long _resourceID = 0;
};
