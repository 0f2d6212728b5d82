/*
 * Turns lines of text into touches, key presses, frames and pictures on the running engine. run()
 * reads and limits the lines, and runLine() checks a line's arguments and calls the matching
 * command. The commands advance the game through frame(), in fixed steps of kDt; shot() alone
 * calls the main loop itself, with a step of zero and another render backend. Touches and keys
 * enter through the director's GL view, which must therefore exist before a command runs.
 */
#include "ScriptDriver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

#include "GameStateReport.h"
#include "app/GameManager.h"
#include "eng/base/Director.h"
#include "eng/base/EventKeyboard.h"
#include "eng/base/GLView.h"
#include "eng/base/MainThreadQueue.h"
#include "eng/base/SaveWriter.h"
#include "eng/net/HttpClient.h"
#include "eng/platform/OpenURL.h"
#include "eng/render/RenderBackend.h"
#include "eng/scene/TextureCache.h"

namespace {

constexpr float kDesignWidth = 640.f;
// Begin, move and end calls share this id, which ties them into one touch.
constexpr int kTouchId = 1;
// A script waits at most this long in one command.
constexpr float kMaxSeconds = 3600.f;

// At most kQuotedBytes of `text`, cut on a character boundary, with "..." when cut.
std::string shortQuote(const std::string& text) {
    if (text.size() <= ScriptDriver::kQuotedBytes) return text;
    // text[end] is the first byte left out; while it is a UTF-8 continuation byte the cut moves
    // back. A two-byte character at bytes 39 and 40 moves the cut from 40 to 39.
    size_t end = ScriptDriver::kQuotedBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

// The name is joined to the shots folder, so separators and the two dot names are refused to keep
// the picture in that folder. The unsigned cast lets bytes from 0x80 up pass, so UTF-8 names work.
bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

bool endsWith(const std::string& text, const std::string& end) {
    // Strictly longer, so a bare ".png" does not count as having an extension and becomes
    // ".png.png".
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A name that ends in .png or .jpg keeps its kind; any other becomes NAME.png.
bool hasPictureExtension(const std::string& name) { return endsWith(name, ".png") || endsWith(name, ".jpg"); }

// Reads exactly `count` numbers and nothing else after them but an optional extra one.
bool readNumbers(std::istringstream& in, std::vector<float>& numbers, size_t count, size_t optional) {
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        float value = std::strtof(word.c_str(), &end);
        // strtof must use up the whole word, so "3s" fails, and isfinite() turns down "nan", "inf"
        // and numbers too large for a float.
        if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) return false;
        numbers.push_back(value);
    }
    // With count 4 and optional 1, as swipe asks, four or five numbers pass.
    return numbers.size() >= count && numbers.size() <= count + optional;
}

}  // namespace

ScriptDriver::ScriptDriver(const eng::Size& frameSize, std::string shots, std::ostream& out)
    : _shots(std::move(shots)),
      _out(out),
      _picture(static_cast<int>(frameSize.width), static_cast<int>(frameSize.height)) {
    // A script shows nothing, so it starts no browser either: the addresses are told in the state lines.
    eng::setURLOpener([this](const std::string& url) {
        _opened.push_back(url);
        return true;
    });
}

// The opener holds a pointer to this object, so it has to be taken out before the object goes.
ScriptDriver::~ScriptDriver() { eng::setURLOpener(nullptr); }

bool ScriptDriver::isQuit() const { return eng::Director::getInstance()->isEnded(); }

// The game's worker (sound and skeleton preloading), the picture decoder, the HTTP transfers and the save writer
// run on threads of their own; a frame waits for them, so a script sees the same frames on any machine and what
// its frames saved is on disk when the next one runs.
void ScriptDriver::waitForWorkers() const {
    auto* worker = static_cast<MultiThreadTask*>(GameManager::getInstance());
    auto* pictures = eng::TextureCache::getInstance();
    auto* http = eng::HttpClient::getInstance();
    auto* queue = eng::MainThreadQueue::getInstance();
    auto start = std::chrono::steady_clock::now();
    // Anything pending for the main thread ends the wait at once, even with workers still busy,
    // since the coming frame can deal with it. Otherwise this polls every millisecond until all
    // three are done.
    while (queue->pending() == 0 &&
           (!worker->isIdle() || pictures->getPendingAsyncCount() > 0 || http->getPendingCount() > 0)) {
        // Past the limit the frame runs anyway, so a stuck worker slows a script down but does not
        // hang it.
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(kWorkerWaitSeconds)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    eng::SaveWriter::getInstance()->flush();
}

void ScriptDriver::frame() {
    // Lets callers such as swipe() and settle() go on looping after the game quits: no frame runs
    // and none is counted.
    if (isQuit()) return;
    if (_waitForWorkers) waitForWorkers();
    eng::Director::getInstance()->mainLoop(kDt);
    ++_frames;
}

// Rounds to the nearest whole frame: 0.5 s gives 30 frames, while 0.005 s, a third of a frame,
// gives none.
void ScriptDriver::wait(float seconds) { frames(static_cast<int>(std::lround(seconds / kDt))); }

void ScriptDriver::frames(int count) {
    for (int i = 0; i < count && !isQuit(); ++i) frame();
}

eng::Vec2 ScriptDriver::toWindow(const eng::Vec2& design) const {
    // Through the view: a window flatter than the design shows it at its height, centred.
    const eng::Rect& shown = eng::Director::getInstance()->getOpenGLView()->getViewportRect();
    const float scale = shown.size.width / kDesignWidth;
    // Design y grows upward and window y downward, hence the subtraction. In a 320 by 480 viewport
    // at the origin the scale is 0.5, so design (100, 200) becomes x 50 and y 480 - 100 = 380.
    return {shown.origin.x + design.x * scale, shown.origin.y + shown.size.height - design.y * scale};
}

void ScriptDriver::tap(const eng::Vec2& point) {
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    eng::Vec2 at = toWindow(point);
    int id = kTouchId;
    view->handleTouchesBegin(1, &id, &at.x, &at.y);
    // A frame between the two calls lets the game run once with the finger down.
    frame();
    view->handleTouchesEnd(1, &id, &at.x, &at.y);
    settle();
}

void ScriptDriver::swipe(const eng::Vec2& from, const eng::Vec2& to, float seconds) {
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    int id = kTouchId;
    eng::Vec2 at = toWindow(from);
    view->handleTouchesBegin(1, &id, &at.x, &at.y);
    frame();
    // The default 0.15 s makes 9 steps. The minimum of one keeps a very short swipe from lifting
    // without having moved.
    int steps = std::max(1, static_cast<int>(std::lround(seconds / kDt)));
    for (int i = 1; i <= steps; ++i) {
        // t ends at exactly 1, so the last move and the lift are both at `to`.
        float t = static_cast<float>(i) / static_cast<float>(steps);
        at = toWindow(from + (to - from) * t);
        view->handleTouchesMove(1, &id, &at.x, &at.y);
        frame();
    }
    view->handleTouchesEnd(1, &id, &at.x, &at.y);
    settle();
}

void ScriptDriver::settle() {
    for (int i = 0; i < kSettleFrames; ++i) frame();
}

void ScriptDriver::back() {
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    view->handleKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, true);
    view->handleKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, false);
    frame();
}

bool ScriptDriver::shot(const std::string& name) {
    // runLine() checks the name too, but shot() is public and can be called without it.
    if (!isPlainName(name) || !_picture.isValid()) return false;
    std::string file = hasPictureExtension(name) ? name : name + ".png";
    std::error_code failed;
    // The error code is not looked at, because a folder that could not be made shows up when
    // mkstemps() fails below.
    std::filesystem::create_directories(_shots, failed);
    eng::Director* director = eng::Director::getInstance();
    eng::GLView* view = director->getOpenGLView();
    _picture.setViewTransform(eng::RenderBackend::designView(view->getViewportRect(), view->getScaleX()));
    eng::RenderBackend* previous = director->getRenderBackend();
    director->setRenderBackend(&_picture);
    // A frame of no time: the picture shows the game as it stands.
    director->mainLoop(0.f);
    // Without this, later frames would go on drawing into the picture.
    director->setRenderBackend(previous);
    // Written beside the name under a fresh name of its own, then renamed onto it: a symbolic link in the way is
    // replaced, never followed.
    const std::string target = (std::filesystem::path(_shots) / file).string();
    const std::string extension = file.substr(file.size() - 4);
    // The name "a" gives ".a.png-XXXXXX.png" in the same folder, so the rename stays within one
    // directory. Both accepted extensions have four characters, which the substr above relies on.
    std::string temp = (std::filesystem::path(_shots) / ("." + file + "-XXXXXX" + extension)).string();
    // mkstemps() creates a new file and writes its real name back into `temp`. Only the name is
    // needed, so the descriptor is closed straight away.
    int fd = ::mkstemps(&temp[0], static_cast<int>(extension.size()));
    if (fd < 0) return false;
    ::close(fd);
    // The rename swaps the finished picture in as one step, so a failed save leaves an older
    // picture of that name untouched.
    if (!_picture.saveToFile(temp) || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string ScriptDriver::state() const { return describeGameState(_opened); }

// Each branch checks its arguments before it acts, so a malformed line leaves the game as it was.
bool ScriptDriver::runLine(const std::string& line, std::string& error) {
    std::istringstream in(line);
    std::string command;
    // Reading a word fails on a blank line, and a '#' counts only at the start of the first word.
    if (!(in >> command) || command[0] == '#') return true;
    std::vector<float> n;
    if (command == "wait") {
        if (!readNumbers(in, n, 1, 0) || n[0] < 0 || n[0] > kMaxSeconds) {
            error = "wait wants SECONDS from 0 to 3600";
            return false;
        }
        wait(n[0]);
    } else if (command == "tap") {
        if (!readNumbers(in, n, 2, 0)) {
            error = "tap wants X Y";
            return false;
        }
        tap({n[0], n[1]});
    } else if (command == "swipe") {
        // n[4] exists only when a fifth number was given, so the size test must come before it.
        if (!readNumbers(in, n, 4, 1) || (n.size() == 5 && (n[4] <= 0 || n[4] > kMaxSeconds))) {
            error = "swipe wants X1 Y1 X2 Y2 [SECONDS]";
            return false;
        }
        swipe({n[0], n[1]}, {n[2], n[3]}, n.size() == 5 ? n[4] : kSwipeSeconds);
    } else if (command == "back") {
        std::string extra;
        if (in >> extra) {
            error = "back takes nothing";
            return false;
        }
        back();
    } else if (command == "shot") {
        std::string name, extra;
        if (!(in >> name) || (in >> extra) || !isPlainName(name)) {
            error = "shot wants one plain file NAME";
            return false;
        }
        if (!shot(name)) {
            error = "cannot write " + (hasPictureExtension(name) ? name : name + ".png") + " into " + _shots;
            return false;
        }
    } else if (command == "state") {
        std::string extra;
        if (in >> extra) {
            error = "state takes nothing";
            return false;
        }
        _out << state() << '\n';
        // Flushed each time, so a program reading through a pipe gets the state before the next
        // command runs.
        _out.flush();
    } else {
        error = "unknown command '" + shortQuote(command) + "'";
        return false;
    }
    return true;
}

bool ScriptDriver::openScript(const std::string& path, std::ifstream& script, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read the script " + path;
        return false;
    }
    // stat() follows links, so a link to a regular file passes while folders and pipes are
    // refused.
    if (!S_ISREG(st.st_mode)) {
        error = "the script " + path + " is not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes) {
        error = "the script " + path + " is longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        return false;
    }
    script.open(path, std::ios::binary);
    if (!script) error = "cannot read the script " + path;
    return static_cast<bool>(script);
}

int ScriptDriver::run(std::istream& script, std::ostream& err) {
    size_t total = 0;
    for (int number = 1; !isQuit(); ++number) {
        // One line of at most kMaxLineBytes, read without holding more.
        std::string line;
        bool ended = false, tooLong = false;
        for (int c; (c = script.get()) != std::char_traits<char>::eof();) {
            ++total;
            if (c == '\n') {
                ended = true;
                break;
            }
            // Tested before the byte is added: 1024 bytes and a newline pass, a 1025th byte does
            // not. The rest of the line can stay unread because run() returns.
            if (line.size() == kMaxLineBytes) {
                tooLong = true;
                break;
            }
            line += static_cast<char>(c);
        }
        // The input ended right after a newline, or was empty. A last line without a newline still
        // runs, and the return at the end of the loop follows it.
        if (!ended && !tooLong && line.empty()) return 0;
        std::string error;
        if (tooLong)
            error = "longer than " + std::to_string(kMaxLineBytes) + " bytes: '" + shortQuote(line) + "'";
        else if (total > kMaxScriptBytes)
            error = "the script goes on past " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        if (!error.empty() || !runLine(line, error)) {
            err << "script line " << number << ": " << error << '\n';
            return 2;
        }
        if (!ended) return 0;
    }
    return 0;
}
