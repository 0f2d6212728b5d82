/*
 * Puts desktop views on the manager's leaderboard and share services. attach() sets a show
 * callback on the local leaderboard and takes the manager's place as share listener;
 * onShareState() shows a toast and passes the outcome on. detach() hands both back and also runs
 * on destruction.
 */
#include "DesktopPlugins.h"

#include <cstdlib>
#include <cstring>

#include "LeaderboardOverlay.h"
#include "ShareToast.h"
#include "eng/plugins/LocalLeaderboard.h"
#include "services/NvManager.h"
#include "ui/NvScreen.h"

DesktopPlugins::~DesktopPlugins() { detach(); }

void DesktopPlugins::attach(NvManager* manager) {
    // Releases the previous manager's services first, so attaching twice leaves no hook behind. A
    // null manager therefore only detaches.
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
    // Forwarded for every state, also when the toast text is empty, because the manager no longer
    // hears the share service itself.
    if (_manager) _manager->onShareState(state, message);
}

std::string DesktopPlugins::toastText(State state, const std::string& message) {
    switch (state) {
        case State::Shared: {
            // The share service reports the picture it saved; the home folder reads as "~".
            const char* home = std::getenv("HOME");
            std::string where = message;
            const size_t length = home ? std::strlen(home) : 0;
            // The character after the home path must be a slash: with HOME=/home/user,
            // "/home/user/a.png" becomes "~/a.png" but "/home/user2/a.png" stays whole. A HOME of
            // "/" is too short to be replaced.
            if (length > 1 && where.compare(0, length, home) == 0 && where.size() > length && where[length] == '/')
                where = "~" + where.substr(length);
            return "Screenshot saved to " + where;
        }
        case State::Failed:
            return "Sharing failed: " + message;
        case State::Cancelled:
            return "";
    }
    return "";
}
