// The desktop program's platform side: the native bridge's overlays (banner, interstitial, rewarded video, fan
// page in the browser) and the plug-in views (leaderboard overlay, share toast), installed for the program's
// run and removed when this goes. Main thread only.
#pragma once

#include "DesktopBridge.h"
#include "DesktopPlugins.h"

class DesktopPlatform {
public:
    // Installs the bridge; the plug-in views attach to the services manager, which this creates.
    DesktopPlatform();

private:
    DesktopBridge _bridge;
    DesktopPlugins _plugins;
};
