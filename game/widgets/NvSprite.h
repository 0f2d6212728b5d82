// A sprite with the layout mix-in that loads its picture from a sprite-sheet frame or else a file (empty
// when neither exists) and can scale itself to fit a size; server pictures land on it through the image
// downloader, fitted like any other. Main thread only.
#pragma once

#include <string>

#include "net/ImageSprite.h"
#include "widgets/NvImpl.h"

class NvSprite : public ImageSprite, public NvImpl {
public:
    enum FitType { FitNone = 0, FitWidth = 1, FitHeight = 2, FitInside = 3, FitCover = 4 };

    // Never null: a name that is neither a frame nor a file gives an empty sprite.
    static NvSprite* create(const std::string& image);
    static NvSprite* createWithFrame(eng::SpriteFrame* frame);
    using eng::Sprite::init;
    bool init(const std::string& image);
    bool init(eng::SpriteFrame* frame);

    // Frame first, then file, else empty; then the fit is applied again.
    NvSprite* setImage(const std::string& image) override;
    NvSprite* setFit(int fitType, const eng::Size& fitSize);
    int getFitType() const { return _fitType; }
    const eng::Size& getFitSize() const { return _fitSize; }
    // The id the image downloader matches pictures by.
    NvSprite* setResourceID(long long id) override;

    eng::Size layout() override { return getContentSize(); }

protected:
    NvSprite() = default;

private:
    void applyFit();

    int _fitType = FitNone;
    eng::Size _fitSize;
};
