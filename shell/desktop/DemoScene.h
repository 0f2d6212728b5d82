// The engine demo scene: sprites, labels in the three font kinds, a nine-slice panel, a particle system,
// clipping, shapes and a render texture, with a little motion. Its pictures and fonts are made at start-up
// into a scratch folder, so it needs no built assets. Main thread only.
#pragma once

#include <string>

namespace eng {
class Scene;
}

namespace demo {

// `scratchFolder` receives the generated pictures, bitmap font and particle file; it must exist.
eng::Scene* createDemoScene(const std::string& scratchFolder);

}  // namespace demo
