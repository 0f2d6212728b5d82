// The desktop share service: each share's picture is saved in a folder (the user's pictures folder for the
// program's own service) as "<prefix><n>.<ext>" with the first free n, and the report names the saved file.
// A share without a picture saves nothing and fails. Main thread only.
#pragma once

#include <string>

#include "eng/plugins/ShareService.h"

namespace eng {

// The user's pictures folder (trailing slash): $XDG_PICTURES_DIR, else XDG_PICTURES_DIR in
// ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs (absolute or "$HOME/..."), else $HOME/Pictures; empty
// without a home.
std::string userPicturesFolder();

class FolderShare : public ShareService {
public:
    static constexpr const char* kPrefix = "brick-rampart-";

    // `folder`: where the pictures go (created when needed); empty for the user's pictures folder as it is at each
    // share, or the writable folder's "shared/" without a home.
    explicit FolderShare(std::string folder, std::string prefix = kPrefix);

    void setListener(ShareListener* listener) override { _listener = listener; }
    void share(const ShareContent& content) override;
    std::string getFolder() const;

private:
    void report(ShareListener::State state, const std::string& message);

    std::string _folder;
    std::string _prefix;
    ShareListener* _listener = nullptr;
};

}  // namespace eng
