// The limits every transfer of the HTTP client and the downloader runs under.
// Plain values, copied into each transfer; the defaults are the production numbers.
#pragma once

#include <cstddef>

namespace eng {

struct HttpLimits {
    long connectTimeoutSeconds = 10;
    long totalTimeoutSeconds = 30;
    // File tasks carry large packs: whatever size they announce, they end after fileTotalTimeoutSeconds (0: no
    // limit), and the low-speed abort ends a stalled or trickling one sooner.
    long fileTotalTimeoutSeconds = 30 * 60;
    // A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds in a row is aborted.
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 30;
    // A body larger than its cap fails the transfer: kept in memory, or written to a file.
    size_t maxBodyBytes = size_t(16) << 20;
    size_t maxFileBytes = size_t(256) << 20;
};

}  // namespace eng
