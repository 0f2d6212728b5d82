/*
 * Starts the game: createScene runs the splash as the first scene, and a timed action then hands
 * over to the home screen.
 */
#include "screens/SplashScreen.h"

#include "eng/actions/Actions.h"
#include "eng/base/Director.h"
#include "eng/scene/Scene.h"
#include "net/SuperManager.h"
#include "screens/HomeScreen.h"
#include "services/NvManager.h"

void SplashScreen::createScene() {
    auto* splash = new SplashScreen();
    eng::Scene* scene = eng::Scene::create();
    // Done by hand, as there is no earlier screen for startTransition to stop.
    if (SuperManager* hub = SuperManager::getInstance()) hub->setScreen(splash);
    splash->init();
    splash->autorelease();
    scene->addChild(splash);
    eng::Director::getInstance()->runWithScene(scene);
}

bool SplashScreen::init() {
    GameScreen::init();
    setBackground("splash.jpg");
    NvManager::getInstance()->setLeaderBoard(kLeaderBoard);
    // The action belongs to this node, so the captured this is valid when it fires.
    runAction(eng::Sequence::create(eng::DelayTime::create(kSeconds),
                                    eng::CallFunc::create([this] { startTransition(HomeScreen::create()); })));
    return true;
}
