// Maps a request path onto a regular file inside a served folder, or refuses it.
// Refuses "..", absolute paths and anything whose real path (symlinks followed) is outside the folder. Any thread.
#pragma once

#include <string>

namespace devserver {

// The real path of the file, or "" when the request must not be served.
std::string resolveServedPath(const std::string& root, const std::string& relative);

}  // namespace devserver
