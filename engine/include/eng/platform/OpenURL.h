// Opens a web or mail address with the desktop's handler (xdg-open), started directly (no shell) with the
// address as its one argument, its output to /dev/null and in a session of its own; in the browser, in a new
// tab. Only http, https and mailto addresses are opened.
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace eng {

// Replaces the handler for the addresses that pass the check (a run that shows nothing, a test); an empty one
// restores the desktop's.
void setURLOpener(std::function<bool(const std::string& url)> opener);

// False when the address is refused or the handler cannot be started; true once it has been started.
bool openURL(const std::string& url);
// The scheme check on its own.
bool isOpenableURL(const std::string& url);

}  // namespace eng
