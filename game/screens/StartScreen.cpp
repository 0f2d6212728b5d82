/*
 * Creates the screen and leaves it to the autorelease pool, so a caller that keeps it must retain
 * it or give it a parent.
 */
#include "screens/StartScreen.h"

StartScreen* StartScreen::create() {
    auto* screen = new StartScreen();
    screen->autorelease();
    return screen;
}
