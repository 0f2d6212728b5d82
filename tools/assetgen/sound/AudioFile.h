// Encoders for rendered sounds: Ogg Vorbis (libvorbisenc) and MP3 (LAME, with the gapless-playback tag so a
// looping track loops without a gap). Interleaved float samples in [-1, 1]; writes only the given path;
// any thread.
#pragma once

#include <string>
#include <vector>

namespace synth {

// Each returns false with a message when the encoder or the file fails.
bool writeOggVorbis(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
                    std::string& error);
bool writeMp3(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
              std::string& error);

}  // namespace synth
