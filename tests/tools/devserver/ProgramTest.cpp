/*
 * Runs the devserver binary as a separate process and judges it from outside, by its output, its
 * HTTP answers and its exit status. Child starts the process when constructed and kills it when
 * destroyed if no exit was collected, so a failed assertion leaves no server behind. The serving
 * test has to read the first output line before it can connect, because the port is known only
 * from there. The last test calls the option parser in this process instead.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "DevServerOptions.h"
#include "DevServerTestSupport.h"

namespace {

// The devserver program as a child process, its stdout on a pipe.
class Child {
public:
    // The binary's path goes in front of the arguments and becomes argv[0]. When the pipe cannot
    // be made, _pid stays -1 and the destructor has nothing to kill.
    explicit Child(std::vector<std::string> args) {
        args.insert(args.begin(), std::string(BRK_BINARY_DIR) + "/devserver");
        int out[2];
        if (pipe(out) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // copied from the test process, and waitExit then reports 127, which no test here
            // expects.
            _exit(127);
        }
        // With the write end still open in the parent, reads would not see end of file after the
        // child exits.
        close(out[1]);
        _stdout = out[0];
    }

    ~Child() {
        if (_pid > 0 && !_exited) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_stdout >= 0) close(_stdout);
    }

    // The first line of output, waiting at most `seconds`.
    std::string firstLine(double seconds) {
        std::string line;
        auto start = std::chrono::steady_clock::now();
        while (line.find('\n') == std::string::npos) {
            double left = seconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            pollfd p{_stdout, POLLIN, 0};
            // Adding 1 rounds up, so 0.4 ms left polls for 1 ms instead of spinning with a zero
            // timeout.
            if (left <= 0 || poll(&p, 1, int(left * 1000) + 1) <= 0) break;
            char c;
            if (read(_stdout, &c, 1) != 1) break;
            line += c;
        }
        // On a timeout or end of file there is no newline, and whatever arrived so far is
        // returned, possibly an empty string.
        return line.substr(0, line.find('\n'));
    }

    // The exit status, or -1 when the program is still running after `seconds`.
    int waitExit(double seconds) {
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                // The pid is reaped here and may be reused by the system, so the destructor must
                // not signal it afterwards.
                _exited = true;
                // Death by a signal maps above 128, as in a shell: SIGKILL, number 9, gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t _pid = -1;
    int _stdout = -1;
    bool _exited = false;
};

TEST(DevServerProgram, PrintsItsPortFirstServesAndExitsAfterTheTimeOut) {
    auto start = std::chrono::steady_clock::now();
    Child child({"--exit-after", "1", "--fanpage", "from-the-command-line"});
    std::string line = child.firstLine(5);
    int port = 0;
    char rest = 0;
    // The trailing %c makes sscanf return 2 if anything follows the port, so a result of 1 proves
    // the line ends there.
    ASSERT_EQ(std::sscanf(line.c_str(), "listening 127.0.0.1:%d%c", &port, &rest), 1) << line;
    ASSERT_GT(port, 0);

    httplib::Client client("127.0.0.1", port);
    auto res = client.Get("/brkdynamic.json");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("\"fanpageId\":\"from-the-command-line\""), std::string::npos);

    EXPECT_EQ(child.waitExit(5), 0);
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.9);
    EXPECT_FALSE(client.Get("/brkdynamic.json"));
}

TEST(DevServerProgram, RefusesUnknownOrMalformedOptions) {
    // One case each for an unknown name, a port above 65535, a missing value and a word outside
    // the allowed set.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--no-such-option", "1"}, {"--port", "70000"}, {"--exit-after"}, {"--video", "sometimes"}}) {
        Child child(args);
        EXPECT_EQ(child.waitExit(5), 2) << args[0];
    }
}

TEST(DevServerOptions, ParsesEachServiceSwitch) {
    const char* argv[] = {"devserver", "--port",       "8123", "--video",     "fail", "--banner",
                          "off",       "--ads-gold",   "none", "--mark-gold", "75",   "--json-status",
                          "500",       "--error-attr", "err",  "--moregame",  "",     "--files",
                          "/srv/packs"};
    devserver::DevServerOptions options;
    std::string error;
    ASSERT_TRUE(devserver::parseOptions(int(sizeof(argv) / sizeof(argv[0])), argv, options, error)) << error;
    EXPECT_EQ(options.port, 8123);
    EXPECT_EQ(options.ads.video, devserver::VideoMode::Fail);
    EXPECT_FALSE(options.ads.bannerEnable);
    EXPECT_FALSE(options.ads.sendGold);
    EXPECT_EQ(options.ads.markGold, 75);
    EXPECT_EQ(options.json.status, 500);
    EXPECT_EQ(options.json.errorAttr, "err");
    EXPECT_EQ(options.dynamic.moregameAndroid, "");
    EXPECT_EQ(options.filesFolder, "/srv/packs");
}

}  // namespace
