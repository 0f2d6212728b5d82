/*
 * Runs the game against a shared development server and checks one JSON request, the ad settings
 * and the dynamic configuration. The fixture prepares the services before launch and connects them
 * after it; a popup on the home screen then records the replies.
 */
#include <string>
#include <vector>

#include "GameRun.h"
#include "GameSetup.h"
#include "ProgramOptions.h"
#include "SharedDevServer.h"
#include "data/Obj.h"
#include "net/JsonClient.h"
#include "screens/HomeScreen.h"
#include "services/NvManager.h"
#include "ui/NvPopup.h"

namespace {

// Hears the replies that reach the screen.
class Listening : public NvPopup {
public:
    static Listening* create() {
        auto* popup = new Listening();
        popup->init();
        popup->autorelease();
        return popup;
    }
    // Stores the id before the success flag, the reverse of the parameter order, so the expected
    // entry reads {score, 1}.
    bool onNetworkEvent(int ok, int type, Obj*) override {
        heard.emplace_back(type, ok);
        return true;
    }
    std::vector<std::pair<int, int>> heard;
};

class Server : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        options.server = brktest::sharedDevServer().getBaseUrl();
        // The base URL is given exactly one closing slash if it had none, so that paths can be
        // appended to it.
        if (options.server.back() != '/') options.server += '/';
        setup::prepareServices(options);
        launch();
        setup::connectServices(options);
        driver->wait(1.6f);
    }
    ProgramOptions options;
};

TEST_F(Server, TheDevelopmentServerAnswersJsonRequestsAdsAndTheDynamicConfiguration) {
    ASSERT_NE(current<HomeScreen>(), nullptr);
    auto* listening = Listening::create();
    listening->show();
    const int score = GameManager::getInstance()->getJsonName("score");
    ASSERT_GT(score, 0);
    Obj body(Obj::Map);
    body.add("score", 120);
    sendData(score, body);
    driver->wait(0.2f);
    // Comparing the whole list also proves that no second or unrelated reply arrived.
    EXPECT_EQ(listening->heard, (std::vector<std::pair<int, int>>{{score, 1}})) << "the reply, typed by its id";

    NvManager* services = NvManager::getInstance();
    EXPECT_TRUE(services->isVideoEnable()) << "the ad server was asked what is on";
    EXPECT_TRUE(services->isDynamicLoaded());
    EXPECT_EQ(services->getString("moregameAndroid", ""), "https://example.com/brick-rampart/more-games");
}

}  // namespace
