// Estimates a finger's speed along one axis from its five latest drag samples, timed by the game clock.
// Touches nothing else. Main thread only.
#pragma once

class NvVelocity {
public:
    static constexpr int kSamples = 5;
    // Samples older than this do not count towards a fling.
    static constexpr float kMaxAge = 0.25f;

    virtual ~NvVelocity() = default;
    virtual float getSpeedScale() { return _speedScale; }
    virtual NvVelocity* setSpeedScale(float scale);

    // Forgets the samples and records 0 at the current time.
    void reset();
    void update(float value);
    // Offset units per 1/50 s over the newest run of fresh samples that all move the same way.
    float getVelocity() const;
    int getCount() const { return _count; }

private:
    double _times[kSamples] = {};
    float _values[kSamples] = {};
    int _count = 0;
    float _speedScale = 1.f;
};
