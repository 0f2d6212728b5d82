// The desktop share service: each share becomes a text file (platform, title, text, link) and a copy of its
// picture in a folder, "share-<n>.txt" and "share-<n>.<ext>" with the first free n. Main thread only.
#pragma once

#include <string>

#include "eng/plugins/ShareService.h"

namespace eng {

class FolderShare : public ShareService {
public:
    static constexpr const char* kFolderName = "shared";

    // `folder`: where the shares go (created when needed).
    explicit FolderShare(std::string folder);

    void setListener(ShareListener* listener) override { _listener = listener; }
    void share(const ShareContent& content) override;
    const std::string& getFolder() const { return _folder; }

private:
    void report(ShareListener::State state, const std::string& message);

    std::string _folder;
    ShareListener* _listener = nullptr;
};

}  // namespace eng
