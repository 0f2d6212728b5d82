// The assets the running program asks the engine for by name: files (relative names looked up through the
// search paths: pictures, sheets, sounds, skeletons, particles), sheet frames, skeleton animations and skins, and
// fonts, each told to one watcher while one is set, with whether it was there. The asset check records a whole
// scripted run this way. Any thread may ask (sounds are preloaded on a worker); the watcher is called under a lock.
#pragma once

#include <functional>
#include <string>

namespace eng::assetwatch {

enum class Kind { File, Frame, Animation, Skin, Font };

using Watcher = std::function<void(Kind kind, const std::string& name, bool found)>;

// Null stops the watch.
void setWatcher(Watcher watcher);
void asked(Kind kind, const std::string& name, bool found);

}  // namespace eng::assetwatch
