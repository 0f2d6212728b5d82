#include "widgets/NvVelocity.h"

#include <algorithm>

#include "data/entry.h"

NvVelocity* NvVelocity::setSpeedScale(float scale) {
    _speedScale = scale;
    return this;
}

void NvVelocity::reset() {
    _count = 0;
    update(0.f);
}

void NvVelocity::update(float value) {
    // When full, the oldest sample is dropped by shifting both arrays down one place.
    if (_count == kSamples) {
        std::copy(_times + 1, _times + kSamples, _times);
        std::copy(_values + 1, _values + kSamples, _values);
        --_count;
    }
    _times[_count] = entry::currentTime();
    _values[_count] = value;
    ++_count;
}

float NvVelocity::getVelocity() const {
    if (_count < 2) return 0.f;
    const int newest = _count - 1;
    const float lastStep = _values[newest] - _values[newest - 1];
    const double now = entry::currentTime();
    int start = newest;
    for (int i = newest - 1; i >= 0; --i) {
        bool fresh = now - _times[i] <= kMaxAge;
        bool sameWay = (_values[i + 1] - _values[i]) * lastStep >= 0.f;
        if (!fresh || !sameWay) break;
        start = i;
    }
    float elapsed = static_cast<float>(std::max(_times[newest] - _times[start], 0.01));
    return (_values[newest] - _values[start]) * 0.02f * _speedScale / elapsed;
}
