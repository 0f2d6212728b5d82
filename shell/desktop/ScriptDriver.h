// Plays a launched game from script commands, one a line, with fixed 1/60 s frames as fast as the machine
// goes: wait SECONDS, tap X Y, swipe X1 Y1 X2 Y2 [SECONDS], back, shot NAME, state. Points are design units
// of the 640-wide design with the origin at the bottom left; blank lines and lines from '#' are skipped.
// Each frame first lets the game's worker threads and HTTP transfers finish. Tests drive the game with the
// same calls. Main thread only.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "eng/base/Types.h"
#include "eng/render/OffscreenRenderBackend.h"

class ScriptDriver {
public:
    static constexpr float kDt = 1.f / 60.f;
    static constexpr float kSwipeSeconds = 0.15f;
    // Frames after a touch ends, so that its click (run 0.02 s later) has happened.
    static constexpr int kSettleFrames = 3;
    // A frame waits at most this long for the game's worker threads.
    static constexpr int kWorkerWaitSeconds = 10;
    // A script is a short text: longer lines and files are refused rather than held.
    static constexpr size_t kMaxLineBytes = 1024;
    static constexpr size_t kMaxScriptBytes = size_t{16} << 20;
    // How much of a bad line an error quotes.
    static constexpr size_t kQuotedBytes = 40;

    // Opens the script at `path`: a regular file of at most kMaxScriptBytes. False with `error` set otherwise.
    static bool openScript(const std::string& path, std::ifstream& script, std::string& error);

    // `shots` is the folder for the pictures (made when the first is taken); `out` takes the state lines.
    // Addresses the game opens are recorded rather than handed to the desktop, until this goes.
    ScriptDriver(const eng::Size& frameSize, std::string shots, std::ostream& out);
    ~ScriptDriver();
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    // Runs every line until the end or until the game quits: 0, or 2 after a malformed or too long line or past
    // kMaxScriptBytes (told on `err`).
    int run(std::istream& script, std::ostream& err);
    // One line; false with `error` set when it is malformed.
    bool runLine(const std::string& line, std::string& error);

    void wait(float seconds);
    // `count` frames of 1/60 s, each after the game's workers (as every command's frames are).
    void frames(int count);
    void tap(const eng::Vec2& point);
    void swipe(const eng::Vec2& from, const eng::Vec2& to, float seconds);
    void back();
    // Draws the current frame into the shots folder as NAME.png (or NAME as it stands for a .png or .jpg
    // name); false when NAME is not a plain file name or the picture cannot be written. The picture replaces
    // whatever has the name, a symbolic link included, and never writes through one.
    bool shot(const std::string& name);
    // One JSON line: the screen, the popups shown, the addresses opened so far and the board.
    std::string state() const;
    const std::vector<std::string>& getOpened() const { return _opened; }

    bool isQuit() const;
    // On by default; off lets a test race the game's workers.
    void setWaitForWorkers(bool wait) { _waitForWorkers = wait; }
    int getFrames() const { return _frames; }

private:
    void frame();
    void waitForWorkers() const;
    void settle();
    // Design units (640 wide, y up) to window pixels (y down).
    eng::Vec2 toWindow(const eng::Vec2& design) const;

    std::string _shots;
    std::ostream& _out;
    eng::OffscreenRenderBackend _picture;
    int _frames = 0;
    bool _waitForWorkers = true;
    std::vector<std::string> _opened;
};
