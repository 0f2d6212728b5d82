/*
 * Reuses the toast a screen already holds under kName, or adds one, then places it and shows the
 * text.
 */
#include "ShareToast.h"

#include "data/entry.h"
#include "ui/NvScreen.h"

ShareToast* ShareToast::showOn(NvScreen* screen, const std::string& text) {
    if (!screen) return nullptr;
    auto* toast = dynamic_cast<ShareToast*>(screen->getChildByName(kName));
    if (!toast) {
        toast = new ShareToast();
        toast->init();
        toast->autorelease();
        screen->addChild(toast, kZ, kName);
    }
    // Placed at each call, since the screen size may have changed.
    toast->setPosition(entry::_screenSize.width / 2, entry::_screenSize.height - entry::scalef(kTopMargin));
    toast->show(text, kSeconds, eng::Color3B::WHITE);
    return toast;
}
