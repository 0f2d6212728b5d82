// One JSON line describing what a player would see: the current screen's class, the popups shown, the music
// and sound switches, whether the tutorial reward was paid, and on the board its grid (col x 4 + row, each
// null or [kind, movable]), character numbers, score, best, gold shown and stored, levels, status and
// tutorial step (11 when none runs). Main thread only.
#pragma once

#include <string>
#include <vector>

// {"screen": ..., "popups": [...], "music": ..., "sound": ..., "tutorialPaid": ..., "opened": [...],
// "board": {...} or null}; `opened` lists the addresses the game asked the desktop to open.
std::string describeGameState(const std::vector<std::string>& opened);
