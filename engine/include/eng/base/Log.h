// Warnings from loaders that accept a file but cannot show all of it. Written to stderr unless a sink is set.
// Any thread may warn; set the sink before other threads run (tests capture warnings this way).
#pragma once

#include <functional>
#include <string>

namespace eng::log {

using Sink = std::function<void(const std::string& message)>;

void warn(const std::string& message);
// Null restores stderr. Returns the sink it replaces.
Sink setSink(Sink sink);

}  // namespace eng::log
