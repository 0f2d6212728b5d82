// What the image downloader puts server pictures on: a sprite that remembers the resource id it shows or
// waits for, so a late download never lands on a sprite reused for another picture, and that shows a
// picture file its own way. The toolkit's NvSprite is the one the game uses. Main thread only.
#pragma once

#include <string>

#include "eng/scene/Sprite.h"

class ImageSprite : public eng::Sprite {
public:
    long long getResourceID() const { return _resourceID; }
    virtual ImageSprite* setResourceID(long long id) {
        _resourceID = id;
        return this;
    }
    // Shows the picture at `path`.
    virtual ImageSprite* setImage(const std::string& path) = 0;

protected:
    ImageSprite() = default;

private:
    long long _resourceID = 0;
};
