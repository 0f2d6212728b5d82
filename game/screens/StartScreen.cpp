/*
 * Builds the screen and hands it to the engine's autorelease pool.
 */
#include "screens/StartScreen.h"

StartScreen* StartScreen::create() { return eng::autoreleased(new StartScreen()); }
