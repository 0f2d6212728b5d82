// A set of up to 32 pending bits and a callback run whenever a check leaves none pending: a join point for
// a few parallel tasks. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

class NvBits {
public:
    using Callback = std::function<void()>;

    // Bits outside 0-31 are ignored.
    NvBits* addBit(int n);
    // Clears bit n; runs the callback when nothing is left pending, even if nothing was.
    NvBits* checkBit(int n);
    // Clears every bit without running anything.
    NvBits* clearBits();
    bool hasBit(int n) const;
    uint32_t getBits() const { return _bits; }
    NvBits* setCallback(Callback callback);

private:
    uint32_t _bits = 0;
    Callback _callback;
};
