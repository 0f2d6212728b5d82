// The routing half of a touch group: registered touchable children in ascending local z, the child that
// captured the current touch, and the dispatch of a new touch to the topmost child that accepts it. Holds no
// references: the node tree owns the children, and removal from it must unregister first. Main thread only.
#pragma once

#include <vector>

#include "touch/NvTouch.h"

namespace eng {
class Node;
}

class NvTouchGroupImpl : public NvTouch {
public:
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    // Whether a touch that no child accepted still counts as taken.
    virtual bool isSwallowTouch(eng::Touch* touch) { return _swallowTouch; }
    ~NvTouchGroupImpl() override = default;
    // A widget wired to this group reports its click here; the group tells widgets apart by getCode().
    virtual void globalClick(NvTouch* sender) {}

    // Registers `child` when it is an NvTouch; the order comes from its local z, not from `z`.
    void addTouch(eng::Node* child, int z);
    // Cancels the capture first when `child` holds it.
    void removeTouch(eng::Node* child);
    // Moves the entry at `index` (-1: look it up) to its place in z order, one swap at a time.
    void updateTouchOrder(eng::Node* child, int index);
    NvTouch* getTouchRef() const { return _touchRef; }
    const std::vector<NvTouch*>& getTouchArray() const { return _touchArray; }
    void setSwallowTouch(bool swallow) { _swallowTouch = swallow; }
    // Every child leaves: a capture is cancelled (with no touch) rather than left pointing at a child that
    // may be gone.
    void clearAllTouch();

protected:
    NvTouch* _touchRef = nullptr;
    bool _swallowTouch = false;

private:
    int indexOf(const eng::Node* child) const;
    int zOf(int index) const;
    void swapEntries(int a, int b);

    std::vector<NvTouch*> _touchArray;
    // The node of each entry of _touchArray, kept beside it so routing never casts.
    std::vector<eng::Node*> _touchNodes;
};
