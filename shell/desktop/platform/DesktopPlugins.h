// The desktop views of the plug-in services: the local leaderboard is shown in the game's leaderboard overlay,
// and each share, once written to the share folder, is noted in a toast on the current screen. Share outcomes
// still reach the services manager. Main thread only.
#pragma once

#include <string>

#include "eng/plugins/ShareService.h"

namespace eng {
class LeaderboardService;
}
class NvManager;

class DesktopPlugins : public eng::ShareListener {
public:
    DesktopPlugins() = default;
    DesktopPlugins(const DesktopPlugins&) = delete;
    DesktopPlugins& operator=(const DesktopPlugins&) = delete;
    // Gives the plug-ins back to the manager alone.
    ~DesktopPlugins() override;

    // Hooks into the manager's plug-ins; a leaderboard that is not the local one keeps its own view.
    void attach(NvManager* manager);
    void onShareState(State state, const std::string& message) override;

    // The toast's words for a share outcome; empty for none.
    static std::string toastText(State state, const std::string& message);

private:
    void detach();

    NvManager* _manager = nullptr;
};
