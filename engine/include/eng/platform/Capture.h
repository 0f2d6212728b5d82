// Screen capture: at the start of the next frame the running scene is drawn offscreen at the window's size
// with the window's view, then written as PNG (or JPEG for a .jpg/.jpeg name); the completion gets success
// and the full path, on the main thread. A relative name goes under the writable folder. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace eng::utils {

void captureScreen(std::function<void(bool succeeded, const std::string& outputFile)> done,
                   const std::string& fileName);

}  // namespace eng::utils
