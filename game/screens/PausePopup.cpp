/*
 * Lays six widgets out in a grid and turns a press on one into a code for a single callback. init
 * makes them in code order, so the index in _widgets, the click code and the grid cell are the
 * same number. show starts their flight, targetOf says where it ends, and layout places them again
 * when the screen size changes.
 */
#include "screens/PausePopup.h"

#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/scene/SpriteFrameCache.h"
#include "widgets/NvButton.h"
#include "widgets/NvCheckbox.h"

namespace {

constexpr float kUnit = 180.f;
constexpr float kFlyTime = 0.1f;

}  // namespace

PausePopup* PausePopup::create() {
    auto* popup = new PausePopup();
    return eng::created(popup, popup->init());
}

bool PausePopup::init() {
    if (!NvPopup::init()) return false;
    setTransitionEffect(nullptr, nullptr);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gov.plist");
    const eng::Vec2 centre(entry::ScreenWidth() / 2, entry::ScreenHeight() / 2);
    _widgets[Resume] = addButton("btn_play.png", centre, eng::Vec2::ANCHOR_MIDDLE);
    _widgets[Retry] = addButton("btn_retry.png", centre, eng::Vec2::ANCHOR_MIDDLE);
    _widgets[Home] = addButton("btn_home.png", centre, eng::Vec2::ANCHOR_MIDDLE);
    _widgets[Music] =
        addNode(NvCheckbox::create("btn_musicyes.png", "btn_musicno.png", nullptr, eng::Vec2::ZERO, eng::Vec2::ZERO),
                centre, eng::Vec2::ANCHOR_MIDDLE);
    _widgets[Sound] =
        addNode(NvCheckbox::create("btn_soundyes.png", "btn_soundno.png", nullptr, eng::Vec2::ZERO, eng::Vec2::ZERO),
                centre, eng::Vec2::ANCHOR_MIDDLE);
    _widgets[Help] = addButton("btn_help.png", centre, eng::Vec2::ANCHOR_MIDDLE);
    for (int code = 0; code < kWidgets; ++code) _widgets[code]->setOnClick(this, code);
    setCloudOpacity(200);
    setHideDelay(0.f);
    layout();
    return true;
}

void PausePopup::layout() {
    const eng::Size& screen = entry::ScreenSize();
    setContentSize(screen);
    const eng::Vec2 centre(screen.width / 2, screen.height / 2);
    const eng::Size area = entry::scalef(400, 200);
    setBound(eng::Rect(centre.x - area.width / 2, centre.y - area.height / 2, area.width, area.height));
    // While hidden the widgets need no placing, as show sets both their start and their target.
    // While shown, their actions are stopped first, or a flight under way would carry them on to
    // the old target.
    if (!isShowing()) return;
    for (int code = 0; code < kWidgets; ++code) {
        _widgets[code]->stopAllActions();
        _widgets[code]->setPosition(targetOf(code));
    }
}

eng::Vec2 PausePopup::targetOf(int code) {
    const float unit = entry::scalef(kUnit);
    // Whole-number division gives the row: Help, code 5, has column 2 and row 1, so it rests one
    // unit right of the centre and half a unit below it.
    return eng::Vec2(entry::ScreenWidth() / 2 + ((code % 3) - 1) * unit,
                     entry::ScreenHeight() / 2 + (0.5f - (code / 3)) * unit);
}

void PausePopup::show() {
    const eng::Vec2 centre(entry::ScreenWidth() / 2, entry::ScreenHeight() / 2);
    for (int code = 0; code < kWidgets; ++code) {
        const eng::Vec2 target = targetOf(code);
        NvButton* widget = _widgets[code];
        widget->stopAllActions();
        // Each widget starts three times as far from the centre as its target and closes in:
        // Sound, resting half a unit below the centre, starts 1.5 units below.
        widget->setPosition(centre + (target - centre) * 3.f);
        widget->runAction(eng::EaseSineOut::create(eng::MoveTo::create(kFlyTime, target)));
    }
    NvPopup::show();
}

void PausePopup::globalClick(NvTouch* sender) {
    if (_onClick) _onClick(sender->getCode());
}

PausePopup* PausePopup::setOnClick(ClickCallback callback) {
    _onClick = std::move(callback);
    return this;
}

NvCheckbox* PausePopup::getMusic() const { return static_cast<NvCheckbox*>(_widgets[Music]); }
NvCheckbox* PausePopup::getSound() const { return static_cast<NvCheckbox*>(_widgets[Sound]); }
