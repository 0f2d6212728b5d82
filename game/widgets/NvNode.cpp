/*
 * Allocates a bare layout node and passes its init result to eng::created.
 */
#include "widgets/NvNode.h"

NvNode* NvNode::create() {
    auto* node = new NvNode();
    return eng::created(node, node->init());
}
