/*
 * Measures a buffer's peak and its loudest short stretch, and derives from both the single gain
 * that normalisation applies to every sample.
 */
#include "Level.h"

#include <algorithm>
#include <cmath>

namespace synth {

float peakLevel(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

double shortTermLevel(const std::vector<float>& samples, int channels, double sampleRate) {
    // Truncating to whole frames before multiplying by the channel count keeps every window
    // starting on the first channel.
    const size_t window = static_cast<size_t>(0.05 * sampleRate) * channels;
    const size_t hop = static_cast<size_t>(0.01 * sampleRate) * channels;
    // A sound no longer than one window is averaged over its own length.
    if (samples.size() <= window) {
        double sum = 0.0;
        for (float s : samples) sum += double(s) * s;
        return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
    }
    double loudest = 0.0;
    for (size_t start = 0; start + window <= samples.size(); start += hop) {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i) sum += double(samples[i]) * samples[i];
        loudest = std::max(loudest, sum / window);
    }
    return std::sqrt(loudest);
}

double normalise(std::vector<float>& samples, int channels, double sampleRate, double targetDb, float ceiling) {
    const double level = shortTermLevel(samples, channels, sampleRate);
    const float peak = peakLevel(samples);
    if (level <= 0.0 || peak <= 0.0f) return 1.0;
    // The smaller gain wins: for -14 dB, level 0.1 and peak 0.6, loudness asks for 1.995 but the
    // ceiling allows 1.483.
    const double gain = std::min(std::pow(10.0, targetDb / 20.0) / level, double(ceiling) / peak);
    for (float& s : samples) s = static_cast<float>(s * gain);
    return gain;
}

}  // namespace synth
