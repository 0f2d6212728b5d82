// The remembered casts answer as dynamic_cast does, for every class and every time it is asked.
#include <gtest/gtest.h>

#include "eng/scene/Sprite.h"
#include "touch/NodeKind.h"
#include "widgets/NvButton.h"
#include "widgets/NvLinear.h"
#include "widgets/NvSprite.h"

namespace {

TEST(NodeKind, AnswersLikeACastForEachClassEveryTime) {
    eng::RefPtr<eng::Node> plain(eng::Node::create());
    eng::RefPtr<eng::Node> sprite(eng::Sprite::create());
    eng::RefPtr<eng::Node> widget(NvSprite::create(""));
    eng::RefPtr<eng::Node> row(NvLinear::create());
    eng::RefPtr<eng::Node> button(NvButton::create(eng::Size(10.f, 10.f)));
    // The second round asks about the same five nodes again, so an answer remembered in the first
    // round is checked as well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (eng::Node* node : {plain.get(), sprite.get(), widget.get(), row.get(), button.get()}) {
            EXPECT_EQ(entry::kindOf<NvImpl>(node), dynamic_cast<NvImpl*>(node));
            EXPECT_EQ(entry::kindOf<NvTouch>(node), dynamic_cast<NvTouch*>(node));
        }
    }
    // The loop would also pass if both sides were null for every node, so these lines fix known
    // answers: a hit for the button and the row, a miss for the plain sprite, and null in, null
    // out.
    EXPECT_NE(entry::kindOf<NvTouch>(button.get()), nullptr);
    EXPECT_NE(entry::kindOf<NvImpl>(row.get()), nullptr);
    EXPECT_EQ(entry::kindOf<NvImpl>(sprite.get()), nullptr);
    EXPECT_EQ(entry::kindOf<NvImpl>(nullptr), nullptr);
}

}  // namespace
