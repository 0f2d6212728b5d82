// The share service: a screenshot with a title, a text and a link, handed to a platform (Twitter or Facebook).
// The outcome reaches a listener on the main thread, possibly from inside the call. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace eng {

struct ShareContent {
    enum Platform { Twitter = 1, Facebook = 2 };

    std::string title;
    std::string text;
    std::string link;
    std::string image;  // a picture file (usually a fresh screen capture); may be empty
    int platform = Twitter;
};

class ShareListener {
public:
    enum class State { Shared, Failed, Cancelled };

    virtual ~ShareListener() = default;
    virtual void onShareState(State state, const std::string& message) = 0;
};

class ShareService {
public:
    virtual ~ShareService() = default;

    // Not owned; null stops the reports.
    virtual void setListener(ShareListener* listener) = 0;
    virtual void share(const ShareContent& content) = 0;
};

// The platform's share service: on the desktop shares are written to a folder.
std::unique_ptr<ShareService> createShareService();

}  // namespace eng
