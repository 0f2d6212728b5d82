/*
 * Builds and initialises the node, then returns it autoreleased.
 */
#include "widgets/NvNode.h"

NvNode* NvNode::create() {
    auto* node = new NvNode();
    node->init();
    node->autorelease();
    return node;
}
