/*
 * Builds the popup that shows one skill with its picture, name, description and use button. `init`
 * creates the parts once and leaves them empty; `show` fills them for the chosen skill and then
 * opens the popup, so one instance can serve several skills in turn.
 */
#include "board/SkillPreview.h"

#include <cstdio>

#include "data/entry.h"
#include "eng/scene/Label.h"
#include "widgets/NvButton.h"
#include "widgets/NvSprite.h"

namespace {

constexpr float kDescriptionHeight = 76;

eng::Vec2 at(float x, float y) { return eng::Vec2(entry::scalef(x), entry::scalef(y)); }

}  // namespace

SkillPreview* SkillPreview::create() {
    auto* popup = new SkillPreview();
    return eng::created(popup, popup->init());
}

bool SkillPreview::init() {
    if (!NvPopup::init()) return false;
    setBackground("popup_bg.png", eng::Size::ZERO);
    // The background is centred on the origin, and so is everything else.
    const eng::Vec2 centre = eng::Vec2::ZERO;
    _picture = addSprite("", centre + at(-180, 0), eng::Vec2::ANCHOR_MIDDLE);
    _useButton = NvButton::create(entry::scalef(160, 52), "button.png", "", "USE", "Supercell-Magic.ttf",
                                  entry::scalef(22), 0xFFFFFF, eng::Vec2(-0.5f, -0.5f), eng::Vec2::ANCHOR_MIDDLE);
    addNode(_useButton, centre + at(80, -60), eng::Vec2::ANCHOR_MIDDLE);
    _name = eng::Label::createWithTTF("", "Supercell-Magic.ttf", entry::scalef(23));
    // `show` repeats this null check, so the popup also works without its labels.
    if (_name) addNode(_name, centre + at(75, 65), eng::Vec2::ANCHOR_MIDDLE);
    _description = eng::Label::createWithTTF("", "UTM Alter Gothic.ttf", entry::scalef(28));
    if (_description) {
        _description->setMaxLineWidth(entry::scalef(300));
        _description->setAlignment(eng::TextHAlignment::CENTER);
        addNode(_description, centre + at(80, 10), eng::Vec2::ANCHOR_MIDDLE);
    }
    addCloseButton("close.png", centre + at(265, 90));
    return true;
}

void SkillPreview::show(int index, const std::string& name, const std::string& description,
                        std::function<void()> onUse) {
    setPosition(entry::ScreenWidth() / 2, entry::scalef(130));
    // Replaces the action of the skill shown before.
    _useButton->setOnClick(std::move(onUse));
    char picture[32];
    std::snprintf(picture, sizeof picture, "skill%d_r.png", index);
    _picture->setImage(picture);
    if (_name) _name->setString(name);
    if (_description) {
        // An earlier long text may have left the label shrunk, so it starts again at full size.
        _description->setScale(1.f);
        _description->setString(description);
        // A long description shrinks rather than run into the name or the button.
        const float height = _description->getContentSize().height;
        // A text 114 design units high gets a scale of 76 / 114, about 0.67, which narrows its
        // lines as well; one of 76 or less keeps scale 1.
        if (height > entry::scalef(kDescriptionHeight))
            _description->setScale(entry::scalef(kDescriptionHeight) / height);
    }
    NvPopup::show();
}
