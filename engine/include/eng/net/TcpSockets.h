// Whether the platform lets the program open TCP connections of its own. The browser does not: there a socket
// client reports every connection as failed, the way an unreachable server is reported. Any thread.
#pragma once

namespace eng {

#ifdef __EMSCRIPTEN__
inline constexpr bool kHasTcpSockets = false;
#else
inline constexpr bool kHasTcpSockets = true;
#endif

}  // namespace eng
