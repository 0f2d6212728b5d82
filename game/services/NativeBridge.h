// The native bridge to the platform shell: numbered commands with a text (fromCpp), numbered queries (getNativeData)
// and numbered notices (fromNative), which are queued as events for the current screen. The shell's side is
// installed by the platform (JNI on Android, the desktop shell's own); without one, commands do nothing and
// queries give "". fromCpp and getNativeData belong to the main thread; fromNative may come from any thread.
#pragma once

#include <string>

// The codes the game sends and receives.
struct NativeCode {
    static constexpr int kVideoShown = -4;  // shell: a server video was shown, text {"ec", "id"}
    static constexpr int kPlayVideo = -5;   // game: play the video ad whose id is the text
    static constexpr int kShowBanner = -6;
    static constexpr int kHideBanner = -7;
    static constexpr int kShowInterstitial = -8;
    static constexpr int kVideoCompleted = -8;  // shell: a rewarded video was completed
    static constexpr int kOpenFanPage = -10;    // game: open the fan page whose id is the text
};

class NativePlatform {
public:
    virtual ~NativePlatform() = default;
    virtual void fromCpp(int code, const std::string& text) = 0;
    virtual std::string getNativeData(int code) = 0;
};

// Not owned; null uninstalls. Thread-safe.
void setNativePlatform(NativePlatform* platform);
NativePlatform* getNativePlatform();

void fromCpp(int code, const std::string& text);
std::string getNativeData(int code);
// Queues an event of type `code` with `text` (value 0) on the central manager; dropped when there is none.
void fromNative(int code, const std::string& text);
