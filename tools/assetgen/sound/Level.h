// Loudness measures and normalisation for rendered sounds, so that every effect sits at one level without
// clipping. Pure computation on interleaved float samples; any thread.
#pragma once

#include <vector>

namespace synth {

// The peak no rendered sound may pass: -1 dBFS leaves room for the lossy encoder's overshoot.
constexpr float kPeakCeiling = 0.89f;

// Largest absolute sample.
float peakLevel(const std::vector<float>& samples);

// Loudest RMS over 50 ms windows (all channels together): how loud a short effect sounds at its height.
double shortTermLevel(const std::vector<float>& samples, int channels, double sampleRate);

// Scales the samples so the short-term level is targetDb dBFS, but never lets the peak exceed ceiling.
// Returns the gain applied (1 for silence).
double normalise(std::vector<float>& samples, int channels, double sampleRate, double targetDb, float ceiling);

}  // namespace synth
