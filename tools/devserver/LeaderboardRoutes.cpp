/*
 * Takes scores over HTTP and keeps one best value per player in memory. A submission passes the
 * form checks first, then its decoded record goes to a temporary file, an external program judges
 * that file, and its JSON answer becomes a Verdict that must agree with the claimed score. Only
 * then is the board touched, under the lock that the listing also takes. A failure along the way,
 * from a full disk to an unreadable answer, ends as a refusal and leaves the board as it was.
 */
#include "LeaderboardRoutes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "AdServer.h"
#include "JsonReply.h"
#include "data/entry.h"

extern char** environ;

namespace devserver {

namespace {

// A verification that takes longer is stopped and refused.
constexpr int kVerifyMillis = 30000;
constexpr size_t kMaxAnswer = 64 * 1024;

// A file of `bytes` in the temporary folder, removed with this.
class TempRecord {
public:
    explicit TempRecord(const std::string& bytes) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/devserver-record-XXXXXX";
        // mkstemp replaces the X's inside `pattern` itself, so afterwards it holds the real name
        // of the file.
        const int fd = mkstemp(pattern.data());
        if (fd < 0) return;
        size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        ::close(fd);
        _path = pattern;
        // An incomplete file is removed at once and the path left empty, which is how verify()
        // learns that there is nothing to run on.
        if (written != bytes.size()) {
            ::unlink(_path.c_str());
            _path.clear();
        }
    }
    ~TempRecord() {
        if (!_path.empty()) ::unlink(_path.c_str());
    }
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// Runs `argv` without a shell; its standard output (at most kMaxAnswer bytes), or false when it could not run,
// crashed or took too long.
bool runProgram(const std::vector<std::string>& argv, std::string* out) {
    int pipeFds[2];
    // Close-on-exec keeps both ends out of programs that other worker threads spawn at the same
    // time; a stray copy of the write end would hold back the end of file that the read loop waits
    // for. The dup2 action gives the child a standard output without that flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    // The parent's own write end is closed next for the same reason: while it is open, read never
    // reports end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kVerifyMillis);
    bool timedOut = false;
    char buffer[4096];
    for (;;) {
        // The time left is worked out again for each wait, so a program that trickles its output
        // does not earn more time with each piece.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{pipeFds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) == 0) {
            timedOut = true;
            break;
        }
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output past the cap is still read but dropped, so the child does not block on a full
        // pipe.
        if (out->size() < kMaxAnswer) out->append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    // The kill comes before waitpid, which would otherwise wait for a program that is still
    // running. waitpid is needed in either case, or the child would stay behind as a zombie.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit code is not looked at, only that the program ended by itself and not by a signal;
    // the verdict comes from its JSON.
    return !timedOut && WIFEXITED(status);
}

}  // namespace

LeaderboardRoutes::LeaderboardRoutes(LeaderboardSettings settings) : _settings(std::move(settings)) {}

void LeaderboardRoutes::install(httplib::Server& server) {
    server.Post("/leaderboard/submit",
                [this](const httplib::Request& req, httplib::Response& res) { submit(req, res); });
    server.Get("/leaderboard/top", [this](const httplib::Request& req, httplib::Response& res) { top(req, res); });
}

// Each early return leaves `valid` false and sets a reason, which submit() passes on to the
// client.
LeaderboardRoutes::Verdict LeaderboardRoutes::verify(const std::string& record) const {
    Verdict verdict;
    if (_settings.verifier.empty()) {
        verdict.reason = "this server has no verifier for records";
        return verdict;
    }
    TempRecord file(record);
    std::string answer;
    if (file.path().empty() || !runProgram({_settings.verifier, "--verify", file.path(), "--json"}, &answer)) {
        verdict.reason = "the record could not be verified";
        return verdict;
    }
    rapidjson::Document doc;
    doc.Parse(answer.c_str());
    // The member is looked for before it is read because RapidJSON's operator[] asserts on a
    // missing name.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("valid") || !doc["valid"].IsBool()) {
        verdict.reason = "the verifier gave no verdict";
        return verdict;
    }
    verdict.valid = doc["valid"].GetBool();
    if (doc.HasMember("score") && doc["score"].IsInt64()) verdict.score = doc["score"].GetInt64();
    if (doc.HasMember("reason") && doc["reason"].IsString()) verdict.reason = doc["reason"].GetString();
    return verdict;
}

// The cheap checks come first, so that a malformed form is refused without starting a process.
void LeaderboardRoutes::submit(const httplib::Request& req, httplib::Response& res) {
    std::map<std::string, std::string> form = AdServer::parseForm(req.body);
    const std::string player = form["player"];
    if (player.empty() || player.size() > kMaxPlayer) {
        replyError(res, 400, "a score needs a player name of 1 to 40 bytes");
        return;
    }
    char* end = nullptr;
    const std::string scoreText = form["score"];
    const long long claimed = std::strtoll(scoreText.c_str(), &end, 10);
    // strtoll stops at the first character that is not a digit: "12a" leaves `end` on the "a" and
    // is refused.
    if (scoreText.empty() || *end != '\0' || claimed < 0) {
        replyError(res, 400, "a score needs a whole number from 0");
        return;
    }
    std::string record;
    if (form["record"].empty()) {
        replyError(res, 400, "a score is taken only with its game record");
        return;
    }
    // The length is checked before decoding, so an oversized text costs no decoding. For 65536
    // bytes the limit is 87381 + 4 = 87385 characters, just enough for the 87384 that the padded
    // text takes.
    if (form["record"].size() > kMaxRecordBytes * 4 / 3 + 4 || !entry::decodeBase64Url(form["record"], &record)) {
        replyError(res, 400, "the record is not base64url or too large");
        return;
    }
    const Verdict verdict = verify(record);
    if (!verdict.valid) {
        replyError(res, 422, "refused: " + verdict.reason);
        return;
    }
    if (verdict.score != claimed) {
        replyError(res, 422,
                   "refused: the score sent is " + std::to_string(claimed) + ", its record gives " +
                       std::to_string(verdict.score));
        return;
    }
    long long best = 0;
    {
        // The lock is taken only after verification, so a verifier that runs for seconds does not
        // hold up other submissions or the listing.
        std::lock_guard<std::mutex> hold(_lock);
        // A new player's entry starts at 0, and claims are never negative here, so the maximum is
        // right for a first score too.
        long long& kept = _best[player];
        kept = std::max(kept, claimed);
        best = kept;
    }
    rapidjson::Document answer(rapidjson::kObjectType);
    auto& a = answer.GetAllocator();
    answer.AddMember("ok", 1, a);
    answer.AddMember("score", static_cast<int64_t>(claimed), a);
    answer.AddMember("best", static_cast<int64_t>(best), a);
    replyJson(res, 200, answer);
}

void LeaderboardRoutes::top(const httplib::Request&, httplib::Response& res) {
    std::vector<std::pair<std::string, long long>> entries;
    {
        std::lock_guard<std::mutex> hold(_lock);
        // The board is copied under the lock; sorting and building the JSON work on the copy.
        entries.assign(_best.begin(), _best.end());
    }
    // The map yields players in name order and the stable sort keeps that order among equal
    // scores.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
    rapidjson::Document answer(rapidjson::kObjectType);
    auto& a = answer.GetAllocator();
    rapidjson::Value list(rapidjson::kArrayType);
    for (const auto& entry : entries) {
        rapidjson::Value item(rapidjson::kObjectType);
        item.AddMember("player", rapidjson::Value(entry.first.c_str(), a), a);
        item.AddMember("score", static_cast<int64_t>(entry.second), a);
        list.PushBack(item, a);
    }
    answer.AddMember("scores", list, a);
    replyJson(res, 200, answer);
}

}  // namespace devserver
