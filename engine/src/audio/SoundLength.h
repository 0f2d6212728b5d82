// The playing time of a sound file, read from its headers without decoding: Ogg Vorbis (the last page's granule
// position over the sample rate) and RIFF WAVE (data bytes over bytes per second). Any thread.
#pragma once

#include <string>

namespace eng::sound {

// Seconds of sound in the file at `path`; 0 when it is missing, damaged or of another format.
double lengthSeconds(const std::string& path);

}  // namespace eng::sound
