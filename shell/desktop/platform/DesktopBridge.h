// The desktop shell's side of the native bridge, used where no Android shell is present: banners, interstitials
// and rewarded videos become overlays on the current screen, and the fan page opens in the browser. A played
// video reports back through fromNative with {"ec":0,"id":<the ad id>}, after kVideoSeconds of game time.
// Installing it hooks a per-frame update into the Director's scheduler. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "eng/base/Ref.h"
#include "services/NativeBridge.h"

class DesktopBanner;
class DesktopInterstitial;
class DesktopVideo;
class NvScreen;

class DesktopBridge : public NativePlatform {
public:
    static constexpr float kVideoSeconds = 5.f;
    static constexpr const char* kFanPageBase = "https://www.facebook.com/";
    using Opener = std::function<bool(const std::string& url)>;

    // `opener` opens the fan page address (the engine's openURL in the program).
    explicit DesktopBridge(Opener opener, std::string fanPageBase = kFanPageBase);
    ~DesktopBridge() override;
    DesktopBridge(const DesktopBridge&) = delete;
    DesktopBridge& operator=(const DesktopBridge&) = delete;

    // Becomes the bridge's platform and starts the per-frame update; the destructor undoes both.
    void install();

    void fromCpp(int code, const std::string& text) override;
    // The desktop has none of the shell's device values.
    std::string getNativeData(int) override { return std::string(); }

    // One frame of game time: the video's countdown, and the banner kept on whichever screen is current.
    void update(float dt);

    bool isBannerShown() const { return _bannerShown; }
    DesktopBanner* getBanner() const { return _banner.get(); }
    DesktopInterstitial* getInterstitial() const { return _interstitial.get(); }
    bool isVideoPlaying() const { return _videoPlaying; }
    DesktopVideo* getVideo() const { return _video.get(); }
    // The report of a video: its id as a number when the text is one, else as a text.
    static std::string videoReport(int ec, const std::string& adId);
    // The fan page address: the base with the id as one encoded path segment.
    std::string fanPageAddress(const std::string& id) const;

private:
    void showBanner();
    void hideBanner();
    void placeBanner(NvScreen* screen);
    void showInterstitial();
    void playVideo(const std::string& adId);
    void finishVideo();

    Opener _opener;
    std::string _fanPageBase;
    bool _installed = false;
    bool _bannerShown = false;
    eng::RefPtr<DesktopBanner> _banner;
    eng::RefPtr<DesktopInterstitial> _interstitial;
    bool _videoPlaying = false;
    std::string _videoId;
    float _videoLeft = 0;
    eng::RefPtr<DesktopVideo> _video;
};
