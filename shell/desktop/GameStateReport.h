// One JSON line describing what a player would see: the current screen's class, the popups shown, and on the
// board its grid, character numbers, score, best, gold, levels, status and tutorial step. Main thread only.
#pragma once

#include <string>

// {"screen": ..., "popups": [...], "board": {...} or null}.
std::string describeGameState();
