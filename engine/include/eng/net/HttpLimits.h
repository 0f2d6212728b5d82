// The limits every transfer of the HTTP client and the downloader runs under.
// Plain values, copied into each transfer; the defaults are the production numbers.
#pragma once

#include <cstddef>

namespace eng {

struct HttpLimits {
    long connectTimeoutSeconds = 10;
    long totalTimeoutSeconds = 30;
    // File tasks carry large packs: their total time is fileBaseSeconds plus the size the answer announces at
    // fileMinBytesPerSecond, or fileTotalTimeoutSeconds when it announces none (0: no limit then). The
    // low-speed abort still ends a stalled one sooner.
    long fileBaseSeconds = 30;
    long fileMinBytesPerSecond = 8192;
    long fileTotalTimeoutSeconds = 600;
    // A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds in a row is aborted.
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 15;
    // A body larger than its cap fails the transfer: kept in memory, or written to a file.
    size_t maxBodyBytes = size_t(16) << 20;
    size_t maxFileBytes = size_t(256) << 20;
};

}  // namespace eng
