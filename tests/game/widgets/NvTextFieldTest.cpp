/*
 * Taps, drags and presses of the return key on two text fields, one above the other, show when a
 * field opens the keyboard and which one owns it. A press turns the field grey, and a release
 * inside it makes it the keyboard's target, which then receives the typed text. The keyboard is
 * one shared object, so it is closed again after each test.
 */
#include <gtest/gtest.h>

#include "NvScreenFixture.h"
#include "eng/platform/TextInput.h"
#include "widgets/NvScale9Sprite.h"
#include "widgets/NvTextField.h"

namespace {

class TextFieldTest : public NvScreenFixture {
protected:
    void SetUp() override {
        NvScreenFixture::SetUp();
        name = place(600);
        mail = place(400);
    }
    void TearDown() override {
        // The keyboard outlives the fixture, so it lets go of its field before the base class
        // tears down.
        if (auto* target = input()->getTarget()) input()->close(target);
        NvScreenFixture::TearDown();
    }
    NvTextField* place(float y) {
        NvTextField* field = NvTextField::create(eng::Size(300, 60), "button.png", 10);
        field->setPosition(320, y);
        screen->addChild(field);
        return field;
    }
    static eng::TextInput* input() { return eng::TextInput::getInstance(); }

    NvTextField* name = nullptr;
    NvTextField* mail = nullptr;
};

TEST_F(TextFieldTest, BackgroundIsWiderThanTheTextByTheInset) {
    // An inset of 10 on both sides leaves 300 - 20 = 280. The background keeps the full 300 and
    // therefore starts at x -10.
    EXPECT_EQ(name->getContentSize(), eng::Size(280, 60));
    NvScale9Sprite* background = nullptr;
    for (eng::Node* child : name->getChildren())
        if (auto* s = dynamic_cast<NvScale9Sprite*>(child)) background = s;
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getContentSize(), eng::Size(300, 60));
    EXPECT_EQ(background->getLocalZOrder(), -1);
    EXPECT_EQ(background->getBoundingBox().origin, eng::Vec2(-10, 0));
}

TEST_F(TextFieldTest, TapInsideOpensTheKeyboard) {
    touchBegin(0, {320, 600});
    step();
    EXPECT_TRUE(name->isPressed());
    EXPECT_EQ(name->getColor(), eng::Color3B::GRAY);
    touchEnd(0, {330, 605});
    step();
    EXPECT_EQ(name->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(input()->getTarget(), name);
    input()->typeText("Aria");
    EXPECT_EQ(name->getText(), "Aria");
}

TEST_F(TextFieldTest, DraggingOutFirstCancels) {
    touchBegin(0, {320, 600});
    step();
    touchMove(0, {320, 700});
    step();
    EXPECT_FALSE(name->isPressed());
    EXPECT_EQ(name->getColor(), eng::Color3B::WHITE);
    // Leaving the field has ended the press, so coming back before the release does not revive it.
    touchMove(0, {320, 600});
    touchEnd(0, {320, 600});
    step();
    EXPECT_FALSE(input()->isOpen());

    tap({320, 500});
    EXPECT_FALSE(input()->isOpen()) << "between the fields: neither opens";
}

TEST_F(TextFieldTest, ReturnMovesTheKeyboardToTheNextFieldThenRunsDone) {
    int done = 0;
    // setNext() returns name itself, so the callback belongs to name and runs on the first return.
    name->setNext(mail)->setDone([&] {
        ++done;
        EXPECT_EQ(input()->getTarget(), mail) << "the next field is open before done runs";
    });
    tap({320, 600});
    ASSERT_EQ(input()->getTarget(), name);
    input()->pressReturn();
    EXPECT_EQ(input()->getTarget(), mail);
    EXPECT_EQ(done, 1);
    input()->pressReturn();
    EXPECT_FALSE(input()->isOpen()) << "the last field closes the keyboard";
}

}  // namespace
