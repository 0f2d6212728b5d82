// What a grid view asks of the application: the item count and extents, and a node per item (filling in the
// reusable node it is offered, or returning another one; null shows nothing for that item). Main thread only.
#pragma once

namespace eng {
class Node;
}

class NvGridAdapter {
public:
    virtual ~NvGridAdapter() = default;
    // `reusable` is a pooled node from an item that left the view, or null.
    virtual eng::Node* getItemView(int index, eng::Node* reusable) = 0;
    virtual int getItemCount() = 0;
    // A cell's extent across the scroll axis.
    virtual float getItemWidth() = 0;
    // A row's extent along the axis in paged mode.
    virtual float getRowHeight() { return getGroupHeight(0); }
    virtual float getGroupHeight(int row) = 0;
    // After every update: `index` is the row for nodes that stayed and the item index for fresh ones.
    virtual void onItemShown(eng::Node* node, int index, bool fresh) {}
};
