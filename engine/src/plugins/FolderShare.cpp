/*
 * Shares by writing files: each share becomes a numbered text file in one folder, with its
 * picture, if any, copied beside it. share does its work before it returns, and each way out of it
 * makes one report to the listener, if one is set.
 */
#include "eng/plugins/FolderShare.h"

#include <cctype>

#include "eng/base/FileUtils.h"

namespace eng {

namespace {

// Every value other than Facebook is written as twitter.
const char* platformName(int platform) { return platform == ShareContent::Facebook ? "facebook" : "twitter"; }

// The picture's extension ("png" when it has none of its own).
std::string extensionOf(const std::string& image) {
    size_t slash = image.find_last_of('/');
    size_t dot = image.find_last_of('.');
    // A dot inside a folder name, as in "my.app/pic", or at the very end of the name does not
    // start an extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == image.size())
        return "png";
    std::string ext = image.substr(dot + 1);
    // The extension goes into a new file name, so a tail such as "png?x=1" falls back to png.
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c))) return "png";
    return ext;
}

}  // namespace

std::unique_ptr<ShareService> createShareService() {
    return std::make_unique<FolderShare>(FileUtils::getInstance()->getWritablePath() + FolderShare::kFolderName);
}

// The closing slash lets share append file names directly and cut the folder off again by its
// length.
FolderShare::FolderShare(std::string folder) : _folder(std::move(folder)) {
    if (!_folder.empty() && _folder.back() != '/') _folder += '/';
}

void FolderShare::share(const ShareContent& content) {
    FileUtils* files = FileUtils::getInstance();
    if (!files->createDirectory(_folder)) {
        report(ShareListener::State::Failed, "the share folder cannot be created");
        return;
    }
    std::vector<unsigned char> picture;
    if (!content.image.empty()) {
        picture = files->getDataFromFile(content.image);
        if (picture.empty()) {
            report(ShareListener::State::Failed, "the picture cannot be read");
            return;
        }
    }
    // Takes the lowest number without a text file, so earlier shares are kept across runs and gaps
    // are filled: with 1 and 3 present, the next share is 2.
    int n = 1;
    while (files->isFileExist(_folder + "share-" + std::to_string(n) + ".txt")) ++n;
    std::string base = _folder + "share-" + std::to_string(n);
    std::string text = std::string("platform: ") + platformName(content.platform) + "\ntitle: " + content.title +
                       "\ntext: " + content.text + "\nlink: " + content.link + "\n";
    // The picture first, so that a text file always has its picture beside it.
    if (!picture.empty()) {
        std::string picturePath = base + "." + extensionOf(content.image);
        if (!files->writeDataToFile(picture.data(), picture.size(), picturePath)) {
            report(ShareListener::State::Failed, "the picture cannot be written");
            return;
        }
        // Records only the name, such as share-2.png, so the reference still holds if the folder
        // is moved.
        text += "image: " + picturePath.substr(_folder.size()) + "\n";
    }
    if (!files->writeStringToFile(text, base + ".txt")) {
        report(ShareListener::State::Failed, "the share cannot be written");
        return;
    }
    report(ShareListener::State::Shared, base + ".txt");
}

void FolderShare::report(ShareListener::State state, const std::string& message) {
    if (_listener) _listener->onShareState(state, message);
}

}  // namespace eng
