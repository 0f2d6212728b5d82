// The first screen: the splash picture for 1.5 s, then the home screen; the back key does nothing meanwhile.
// Main thread only.
#pragma once

#include "screens/GameScreen.h"

class SplashScreen : public GameScreen {
public:
    static constexpr float kSeconds = 1.5f;
    static constexpr const char* kLeaderBoard = "BrickRampart";

    // Makes the splash current in a new scene and runs that scene as the engine's first.
    static void createScene();

    bool init() override;
    bool back() override { return true; }

protected:
    SplashScreen() = default;
};
