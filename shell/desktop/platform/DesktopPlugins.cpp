#include "DesktopPlugins.h"

#include "LeaderboardOverlay.h"
#include "ShareToast.h"
#include "eng/plugins/LocalLeaderboard.h"
#include "services/NvManager.h"
#include "ui/NvScreen.h"

DesktopPlugins::~DesktopPlugins() { detach(); }

void DesktopPlugins::attach(NvManager* manager) {
    detach();
    _manager = manager;
    if (!manager) return;
    if (auto* local = dynamic_cast<eng::LocalLeaderboard*>(manager->getLeaderboardService()))
        local->setOnShow([local](const std::string& board) { LeaderboardOverlay::create()->show(*local, board); });
    if (eng::ShareService* share = manager->getShareService()) share->setListener(this);
}

void DesktopPlugins::detach() {
    if (!_manager) return;
    if (auto* local = dynamic_cast<eng::LocalLeaderboard*>(_manager->getLeaderboardService())) local->setOnShow({});
    if (eng::ShareService* share = _manager->getShareService()) share->setListener(_manager);
    _manager = nullptr;
}

void DesktopPlugins::onShareState(State state, const std::string& message) {
    std::string text = toastText(state, message);
    if (!text.empty()) ShareToast::showOn(NvScreen::getCurrent(), text);
    if (_manager) _manager->onShareState(state, message);
}

std::string DesktopPlugins::toastText(State state, const std::string& message) {
    switch (state) {
        case State::Shared: {
            // The share service reports the text file it wrote; the screenshot lies beside it under the same name.
            std::string file = message.substr(message.find_last_of('/') + 1);
            return "Shared! Saved as shared/" + file;
        }
        case State::Failed:
            return "Sharing failed: " + message;
        case State::Cancelled:
            return "";
    }
    return "";
}
