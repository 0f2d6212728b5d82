// A private X display for a test: Xvfb on the first free display number (it picks and reports it, so no number is
// fixed and runs side by side never meet), DISPLAY pointed at it while this lives. Not running when Xvfb is missing.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace brktest {

class VirtualDisplay {
public:
    VirtualDisplay() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            // Xvfb ends with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(pipeFds[0]);
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) dup2(quiet, STDERR_FILENO);
            std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "64x64x24", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::string number;
        char c;
        // Xvfb writes the number and a newline once it takes connections; nothing comes if it fails to start.
        while (_pid > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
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
