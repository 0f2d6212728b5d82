#include "eng/platform/OpenURL.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;
#endif

#include <algorithm>
#include <cctype>

namespace eng {

namespace {

std::function<bool(const std::string&)>& replacedOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

}  // namespace

void setURLOpener(std::function<bool(const std::string& url)> opener) { replacedOpener() = std::move(opener); }

bool isOpenableURL(const std::string& url) {
    if (url.empty() || url.size() > 8192) return false;
    // Control characters never belong in an address; a leading '-' would read as an option.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; })) return false;
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
}

#ifdef __EMSCRIPTEN__
bool openURL(const std::string& url) {
    if (!isOpenableURL(url)) return false;
    if (replacedOpener()) return replacedOpener()(url);
    // A new tab with no handle back to the game's page (so window.open gives nothing to check).
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
}
#else
bool openURL(const std::string& url) {
    if (!isOpenableURL(url)) return false;
    if (replacedOpener()) return replacedOpener()(url);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the handler when it exits so that it leaves no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}
#endif

}  // namespace eng
