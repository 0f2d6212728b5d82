// One picture on a texture: its rectangle (in points of the texture, unrotated size), whether the sheet stores it
// turned 90 degrees clockwise, its trim offset and its untrimmed size. Main thread only.
#pragma once

#include "eng/base/Ref.h"
#include "eng/base/Types.h"
#include "eng/scene/Texture2D.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    // Autoreleased; null without a texture.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);

    Texture2D* getTexture() const { return _texture.get(); }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    // Centre of the trimmed rectangle relative to the centre of the untrimmed picture, y up.
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }

private:
    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace eng
