// Test adapters for grid and page views: plain nodes named after their item, counted as they are made,
// with optional holes (null views) and a refusal to reuse. Main thread only.
#pragma once

#include <string>

#include "eng/scene/Node.h"
#include "widgets/NvGridAdapter.h"
#include "widgets/NvPageAdapter.h"

// Its public counters let a test tell nodes built from nodes reused, and fresh showings from kept
// ones.
class TestItems : public NvGridAdapter {
public:
    TestItems(int count, float width, float height) : count(count), width(width), height(height) {}
    eng::Node* getItemView(int index, eng::Node* reusable) override {
        // With holeEvery at 3, items 0, 3 and 6 are holes; 0 turns holes off and also keeps the
        // modulo from dividing by zero.
        if (holeEvery > 0 && index % holeEvery == 0) return nullptr;
        eng::Node* node = reusable;
        if (!node) {
            node = eng::Node::create();
            node->setContentSize({width, height});
            ++created;
        }
        // Renamed on reuse too, so the name tells which item the node shows now.
        node->setName(std::to_string(index));
        return node;
    }
    int getItemCount() override { return count; }
    float getItemWidth() override { return width; }
    float getGroupHeight(int) override { return height; }
    void onItemShown(eng::Node*, int, bool fresh) override { fresh ? ++shownFresh : ++shownKept; }

    int count;
    float width, height;
    int holeEvery = 0;
    int created = 0, shownFresh = 0, shownKept = 0;
};

class TestPages : public NvPageAdapter {
public:
    explicit TestPages(int count) : count(count) {}
    int getPageCount() override { return count; }
    // Here reusable is the node passed in, which hides the flag of the same name.
    eng::Node* getPageView(int index, eng::Node* reusable) override {
        if (holeAt == index) return nullptr;
        eng::Node* node = reusable;
        if (!node) {
            node = eng::Node::create();
            ++created;
        }
        node->setName(std::to_string(index));
        return node;
    }
    // One flag answers both questions, so clearing it refuses reuse for every page.
    bool isReusable(eng::Node*) override { return reusable; }
    bool canReuseFor(int) override { return reusable; }

    int count;
    // Page indexes start at 0, so -1 means no hole.
    int holeAt = -1;
    bool reusable = true;
    int created = 0;
};
