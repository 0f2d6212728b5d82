// A private X display for a test: Xvfb on the first free display number (it picks and reports it, so no number is
// fixed and runs side by side never meet), DISPLAY pointed at it while this lives. Not running when Xvfb is missing.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace brktest {

class VirtualDisplay {
public:
    VirtualDisplay() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        std::string fd = std::to_string(pipeFds[1]);
        const char* argv[] = {"Xvfb",     "-displayfd", fd.c_str(), "-screen",  "0",
                              "64x64x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        bool spawned = posix_spawnp(&_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        std::string number;
        char c;
        // Xvfb writes the number and a newline once it takes connections; nothing comes if it fails to start.
        while (spawned && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
        if (!spawned) {
            _pid = -1;
            return;
        }
        if (number.empty()) return;
        const char* previous = std::getenv("DISPLAY");
        _hadDisplay = previous != nullptr;
        if (previous) _previous = previous;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        _running = true;
    }
    ~VirtualDisplay() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
        if (_hadDisplay)
            setenv("DISPLAY", _previous.c_str(), 1);
        else if (_running)
            unsetenv("DISPLAY");
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool isRunning() const { return _running; }

private:
    pid_t _pid = -1;
    bool _running = false;
    bool _hadDisplay = false;
    std::string _previous;
};

}  // namespace brktest
