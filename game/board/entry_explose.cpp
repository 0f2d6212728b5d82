/*
 * Builds one sequence of eased moves and hands it to the node, so the shaking runs on after the
 * call returns.
 */
#include "board/entry_explose.h"

#include <vector>

#include "board/BRKRandom.h"
#include "eng/actions/Actions.h"
#include "eng/scene/Node.h"

namespace entry {

void onExplose(eng::Node* node, const eng::Vec2& origin, const eng::Vec2& range, float step, float total) {
    if (!node || step <= 0) return;
    std::vector<eng::FiniteTimeAction*> moves;
    // The count is cut to a whole number: total 0.5 with step 0.2 gives two moves, and a total
    // below step gives none, only the return to origin.
    const int count = static_cast<int>(total / step);
    for (int i = 0; i < count; ++i) {
        const float r1 = static_cast<float>(BRKRandom::presentation().unit() * 2 - 1);
        const float r2 = static_cast<float>(BRKRandom::presentation().unit() * 2 - 1);
        moves.push_back(
            eng::EaseSineOut::create(eng::MoveTo::create(step, origin + eng::Vec2(r1 * range.x, r2 * range.y))));
    }
    moves.push_back(eng::CallFunc::create([node, origin] { node->setPosition(origin); }));
    node->runAction(eng::Sequence::createWithActions(moves));
}

}  // namespace entry
