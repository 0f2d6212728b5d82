// Opens a web or mail address with the desktop's handler (xdg-open), started directly (no shell) with the
// address as its one argument; in the browser, in a new tab. Only http, https and mailto addresses are opened.
// Main thread only.
#pragma once

#include <string>

namespace eng {

// False when the address is refused or the handler cannot be started; true once it has been started.
bool openURL(const std::string& url);
// The scheme check on its own.
bool isOpenableURL(const std::string& url);

}  // namespace eng
