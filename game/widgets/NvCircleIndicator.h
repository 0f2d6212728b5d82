// A row of page dots centred on the node with a selected dot that follows the page scroll, gliding or (when
// rounded) jumping from dot to dot. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "eng/scene/Node.h"
#include "widgets/NvIndicatorAdapter.h"

class NvSprite;

class NvCircleIndicator : public eng::Node, public NvPageIndicator {
public:
    static NvCircleIndicator* create(const std::string& dotImage, const std::string& selectedImage);

    virtual float getSpace() { return _space; }
    // Distance between dot centres.
    virtual NvCircleIndicator* setSpace(float space);
    virtual float getRounded() { return _rounded; }
    virtual NvCircleIndicator* setRounded(float rounded);
    void onPageChanged(int page) override {}
    void onPageScrollChanged(int page, float fraction) override;
    void onPageCountChanged(int count) override;

    NvSprite* getSelectedDot() const { return _selected; }
    const std::vector<NvSprite*>& getDots() const { return _dots; }

protected:
    NvCircleIndicator() = default;

private:
    using eng::Node::init;
    bool init(const std::string& dotImage, const std::string& selectedImage);
    void placeSelected();
    float dotX(float slot) const;

    std::string _dotImage;
    NvSprite* _selected = nullptr;
    std::vector<NvSprite*> _dots;
    float _space = 0;
    float _rounded = 0;
    // The last report, so that a new dot count places the selected dot again.
    int _page = 0;
    float _fraction = 0;
};
