/*
 * Installs the bridge, then attaches the plug-in views, which are destroyed before it.
 */
#include "DesktopPlatform.h"

#include "eng/platform/OpenURL.h"
#include "services/NvManager.h"

DesktopPlatform::DesktopPlatform() : _bridge([](const std::string& url) { return eng::openURL(url); }) {
    _bridge.install();
    _plugins.attach(NvManager::getInstance());
}
