// The blank screen shown while resource packs are being worked on. Main thread only.
#pragma once

#include "screens/GameScreen.h"

class StartScreen : public GameScreen {
public:
    static StartScreen* create();

protected:
    StartScreen() = default;
};
