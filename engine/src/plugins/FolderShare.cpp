/*
 * Shares a picture by copying it into a folder under the first free number. The folder is the one
 * given at construction or, when that is empty, the user's pictures folder, looked up anew on
 * every share from the environment, then user-dirs.dirs, then a default under the home folder.
 * share reads the whole picture before it creates the folder, so an unreadable picture leaves
 * nothing behind. Each way out of share ends in exactly one report to the listener, if there is
 * one.
 */
#include "eng/plugins/FolderShare.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "eng/base/FileUtils.h"

namespace eng {

namespace {

// The picture's extension ("png" when it has none of its own).
std::string extensionOf(const std::string& image) {
    size_t slash = image.find_last_of('/');
    size_t dot = image.find_last_of('.');
    // A dot inside a folder name does not count: "a.b/pic" gives "png", and so does "pic." with
    // nothing after the dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == image.size())
        return "png";
    std::string ext = image.substr(dot + 1);
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c))) return "png";
    return ext;
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs text: a quoted absolute path or "$HOME/...".
std::string picturesEntry(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string value = line.substr(at + key.size());
        // Only a value in double quotes that ends the line is taken; the size check keeps a lone
        // quote from passing as both ends.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            value = home.empty() ? "" : home + value.substr(5);
        // With home "/h", "$HOME/Pics" has become "/h/Pics" by now; "$HOMER/x" was left as it is
        // and falls out here, having no leading slash.
        if (!value.empty() && value.front() == '/') found = value;  // the last one counts, as the shell reads it
    }
    return found;
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string userPicturesFolder() {
    const char* direct = std::getenv("XDG_PICTURES_DIR");
    if (direct && direct[0] == '/') return withSlash(direct);
    const char* homeValue = std::getenv("HOME");
    // A relative HOME counts as unset, like the other variables here.
    const std::string home = homeValue && homeValue[0] == '/' ? homeValue : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string configFolder = config && config[0] == '/' ? withSlash(config)
                                     : home.empty()             ? ""
                                                                : home + "/.config/";
    if (!configFolder.empty()) {
        std::string entry =
            picturesEntry(FileUtils::getInstance()->getStringFromFile(configFolder + "user-dirs.dirs"), home);
        if (!entry.empty()) return withSlash(entry);
    }
    return home.empty() ? "" : home + "/Pictures/";
}

std::unique_ptr<ShareService> createShareService() { return std::make_unique<FolderShare>(""); }

FolderShare::FolderShare(std::string folder, std::string prefix)
    : _folder(withSlash(std::move(folder))), _prefix(std::move(prefix)) {}

// Ends in a slash on every path, which share relies on when it appends the file name directly.
std::string FolderShare::getFolder() const {
    if (!_folder.empty()) return _folder;
    const std::string pictures = userPicturesFolder();
    // No home at all: the pictures stay with the game's own files.
    return pictures.empty() ? FileUtils::getInstance()->getWritablePath() + "shared/" : pictures;
}

void FolderShare::share(const ShareContent& content) {
    FileUtils* files = FileUtils::getInstance();
    const std::string folder = getFolder();
    if (content.image.empty()) {
        report(ShareListener::State::Failed, "there is no picture to save");
        return;
    }
    std::vector<unsigned char> picture = files->getDataFromFile(content.image);
    if (picture.empty()) {
        report(ShareListener::State::Failed, "the picture cannot be read");
        return;
    }
    if (!files->createDirectory(folder)) {
        report(ShareListener::State::Failed, "the folder " + folder + " cannot be created");
        return;
    }
    const std::string ext = "." + extensionOf(content.image);
    // Counting starts at 1 each time and fills gaps: with 1 and 3 present the new picture becomes
    // 2. The extension is part of the name tested, so 1.png does not stand in the way of 1.jpg.
    int n = 1;
    while (files->isFileExist(folder + _prefix + std::to_string(n) + ext)) ++n;
    const std::string path = folder + _prefix + std::to_string(n) + ext;
    if (!files->writeDataToFile(picture.data(), picture.size(), path)) {
        report(ShareListener::State::Failed, "the picture cannot be written to " + folder);
        return;
    }
    // On success the message carries the path of the new file, on failure the reason.
    report(ShareListener::State::Shared, path);
}

void FolderShare::report(ShareListener::State state, const std::string& message) {
    if (_listener) _listener->onShareState(state, message);
}

}  // namespace eng
