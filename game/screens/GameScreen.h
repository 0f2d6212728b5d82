// The base of every screen of the game: hands each queued event to the open popups (topmost first) and then the
// screen, handles the program-wide events (gold credited, rewarded videos), shows toast hints and network error
// notices, caches skeletal animations by name, and performs the transitions between screens. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/NvListener.h"
#include "eng/base/Types.h"
#include "ui/NvLoading.h"
#include "ui/NvScreen.h"

namespace eng {
class SkeletonAnimation;
}
class Hint;
class SkeletonGroup;

class GameScreen : public NvScreen, public NvListener, public NvLoading::Listener {
public:
    static constexpr int kHintZ = 1200;
    // Texts shorter than this are not shown as hints.
    static constexpr size_t kMinHintBytes = 4;
    static constexpr float kErrorHintSeconds = 3.f;

    virtual void startLoading() { showLoading(); }
    virtual void finishLoading() { hideLoading(); }
    virtual void onSuccess(const std::string& name) {}
    virtual void onFailure() {}
    // Moves to a blank StartScreen while packs are worked on, unless one is current.
    void onDataWorking() override;

    void processEvent(NvEvent* event) override;
    // Gold credited (-1000), a completed rewarded video (-8), a shown server video (-4).
    virtual void onGlobalEvent(NvEvent* event);
    virtual void onGlobalNetworkEvent(int ok, int type, Obj* body) {}
    bool back() override { return true; }
    // Also aborts the screen's loading and download tasks.
    void onStop() override;

    // A new texture preloading task reporting to this screen, kept until it is done or aborted.
    NvLoading* createLoadingTask();
    // Takes the task out of the list; it lives to the end of the frame.
    void removeLoadingTask(NvLoading* task) override;
    const std::vector<NvLoading*>& getLoadingTasks() const { return _loadings; }

    void showHint(const std::string& text, float seconds);
    // The client text `textId`.
    void showHint(int textId, float seconds);
    // The body's error message (attribute 1), or client text 13 without one, as a 3-second hint.
    void notifyError(Obj* body);
    // `ok`; shows the error first when it is false.
    bool hasNoError(bool ok, Obj* body);
    Hint* getHint() const { return _hint; }
    // Where hints show: a little below the screen's centre, unless a screen keeps them off what it shows there.
    virtual eng::Vec2 getHintPosition() const;

    // Stops this screen and runs `next` in a new scene; returns `next`.
    GameScreen* startTransition(GameScreen* next);
    void gotoHomeScreen();
    // A dimming veil with a pulsing "Loading" over the screen, until hideLoading.
    void showLoading();
    void hideLoading();
    bool isLoadingShown() const { return _loading != nullptr; }

    // The amount of a gold-credited event's text: a whole decimal number within 32 bits, else false.
    static bool parseGold(const std::string& text, int& amount);
    // The credit message (client text 4 with the amount) and the gold sound.
    static void announceGold(int amount);

    // The cached group of `name`, made with the scale of its first request; null for an empty name.
    SkeletonGroup* createSkeletonConfig(const std::string& name, float scale);
    // A new node of that animation (autoreleased), or null.
    eng::SkeletonAnimation* createSkeletonAnimation(const std::string& name, float scale);
    // A node at design scale 1 playing its first animation on track 0, added to this screen at `position`.
    eng::SkeletonAnimation* addSkeletonAnimation(const std::string& name, const eng::Vec2& position, bool loop);
    void clearSkeletonAnimationCache();
    size_t getSkeletonCacheSize() const { return _skeletonCache.size(); }

protected:
    // Its pack listener works with the manager's packer.
    GameScreen();
    ~GameScreen() override;

private:
    std::map<std::string, SkeletonGroup*> _skeletonCache;  // retained
    std::vector<NvLoading*> _loadings;                     // retained
    Hint* _hint = nullptr;                                 // child
    eng::Node* _loading = nullptr;                         // child
};
