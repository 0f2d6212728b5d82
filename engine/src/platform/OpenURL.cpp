#include "eng/platform/OpenURL.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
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
    // The desktop's own opener hands the address to the user's browser. It runs quietly (what it or the browser
    // prints is not the game's) and in a session of its own, so it outlives the game and ignores its terminal.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&quiet);
    posix_spawnattr_init(&attributes);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
#ifdef POSIX_SPAWN_SETSID
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
#endif
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, program.c_str(), &quiet, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return false;
    // Reap the handler when it exits so that it leaves no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}
#endif

}  // namespace eng
