/*
 * Keeps pending tasks as bits of one mask; the check that finds it empty runs the callback.
 */
#include "widgets/NvBits.h"

namespace {
bool inRange(int n) { return n >= 0 && n < 32; }
}  // namespace

NvBits* NvBits::addBit(int n) {
    if (inRange(n)) _bits |= 1u << n;
    return this;
}

NvBits* NvBits::checkBit(int n) {
    // An out-of-range n clears nothing, but the empty test below still runs.
    if (inRange(n)) _bits &= ~(1u << n);
    if (_bits == 0 && _callback) _callback();
    return this;
}

NvBits* NvBits::clearBits() {
    _bits = 0;
    return this;
}

bool NvBits::hasBit(int n) const { return inRange(n) && (_bits & (1u << n)) != 0; }

NvBits* NvBits::setCallback(Callback callback) {
    _callback = std::move(callback);
    return this;
}
