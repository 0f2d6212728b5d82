// The address of the web page the game runs in: the browser's location without its fragment ("#..."); empty
// outside a browser. Main thread only.
#pragma once

#include <string>

namespace eng {

std::string pageAddress();

}  // namespace eng
