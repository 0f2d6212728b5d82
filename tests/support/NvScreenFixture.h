// Test fixture for screens, popups and widgets: a headless Director, the central manager, and a running test
// screen that was made current and started the way a transition starts it. Touches go in through the view
// in design points (640 x 960, scale 1). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "data/entry.h"
#include "eng/base/Touch.h"
#include "eng/scene/Node.h"
#include "net/NvEvent.h"
#include "net/SuperManager.h"
#include "ui/NvPopup.h"
#include "ui/NvScreen.h"

// A screen that records what reaches it.
class TestScreen : public NvScreen {
public:
    static TestScreen* create() {
        auto* screen = new TestScreen();
        screen->init();
        screen->autorelease();
        return screen;
    }
    void processEvent(NvEvent* event) override { events.push_back(event->type); }
    bool back() override {
        ++backCalls;
        return true;
    }
    void globalClick(NvTouch* sender) override { clicks.push_back(sender->getCode()); }

    std::vector<int> events;
    std::vector<int> clicks;
    int backCalls = 0;
};

// A touchable square that takes touches inside its box and logs what it hears.
class TouchProbe : public eng::Node, public NvTouch {
public:
    static TouchProbe* create(const std::string& name, std::vector<std::string>* log, eng::Rect box) {
        auto* probe = new TouchProbe();
        probe->init();
        probe->autorelease();
        probe->_log = log;
        probe->setName(name);
        probe->setPosition(box.origin);
        probe->setContentSize(box.size);
        return probe;
    }
    bool onTouchBegan(eng::Touch* touch) override {
        bool inside = getBoundingBox().containsPoint(getParent()->convertTouchToNodeSpace(touch));
        if (inside) note("began");
        return inside;
    }
    void onTouchMoved(eng::Touch*) override { note("moved"); }
    void onTouchEnded(eng::Touch*) override { note("ended"); }
    void onTouchCancelled(eng::Touch* touch) override { note(touch ? "cancelled" : "cancelled-null"); }

private:
    void note(const std::string& what) { _log->push_back(getName() + ":" + what); }
    std::vector<std::string>* _log = nullptr;
};

class NvScreenFixture : public HeadlessDirector {
protected:
    void SetUp() override {
        HeadlessDirector::SetUp();
        entry::_scale = 1.f;
        entry::_screenSize = eng::Size(640.f, 960.f);
        entry::_currentTime = 0.f;
        screen = TestScreen::create();
        manager.setScreen(screen);
        eng::Scene* next = eng::Scene::create();
        next->addChild(screen);
        director->replaceScene(next);
        step();
    }

    // A tap: down and up in the same place, one frame apart.
    void tap(eng::Vec2 p, int id = 0) {
        touchBegin(id, p);
        step();
        touchEnd(id, p);
        step();
    }

    // Steps until `seconds` of game time have passed.
    void stepSeconds(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

    SuperManager manager;
    TestScreen* screen = nullptr;
};
