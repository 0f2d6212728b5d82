/*
 * Encodes interleaved float samples into Ogg Vorbis or MP3 files. Both public functions hand an
 * encoder lambda to writeFile, which opens the file, runs the encoder on it and deletes the result
 * if anything fails. Each encoder feeds its library in fixed-size chunks and writes the bytes as
 * they come out, then drains what the library still holds. The channel count must not be zero,
 * because the number of frames is the sample count divided by it.
 */
#include "AudioFile.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace synth {

namespace {

constexpr float kVorbisQuality = 0.4f;  // about 110 kbit/s for stereo, plenty for effects
constexpr int kMp3VbrQuality = 4;       // LAME -V4, about 165 kbit/s
constexpr int kOggSerial = 0x42524b;    // fixed, so that a rebuild gives the same bytes

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Moves finished Ogg pages from the stream to the file. Without flush, libogg hands out a page
// only once enough data has gathered, which keeps the page overhead low; with flush it also gives
// up a partly filled last page.
bool writePages(FILE* file, ogg_stream_state& stream, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        if (std::fwrite(page.header, 1, page.header_len, file) != size_t(page.header_len) ||
            std::fwrite(page.body, 1, page.body_len, file) != size_t(page.body_len)) {
            return false;
        }
    }
    return true;
}

bool encodeVorbis(FILE* file, const std::vector<float>& samples, int channels, int sampleRate, std::string& error) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, kVorbisQuality) != 0) {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder does not take this format";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "brick-rampart soundgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kOggSerial);

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // The Vorbis mapping for Ogg wants audio to begin on a fresh page, so the three headers are
    // flushed out before any sample is encoded.
    bool ok = writePages(file, stream, true);

    const size_t frames = samples.size() / channels;
    constexpr size_t kChunk = 4096;
    // The condition is <= so that one extra pass with count 0 marks the end of the stream. 10000
    // frames run as 4096, 4096, 1808 and then 0; empty input goes straight to the 0 pass.
    for (size_t done = 0; ok && done <= frames;) {
        const size_t count = std::min(kChunk, frames - done);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                // libvorbis wants one array per channel, so the interleaved samples are split
                // here: in stereo, frame 3 comes from samples 6 and 7.
                for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        }
        // One chunk can complete several blocks or none, so blocks are drained until the library
        // asks for more input.
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here because the bitrate manager hands the packets out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                ok = writePages(file, stream, false);
            }
        }
        // With count 0, done would stop growing and the loop would never end.
        if (count == 0) break;
        done += count;
    }
    ok = ok && writePages(file, stream, true);
    if (!ok) error = "could not write the file";

    // Reached after a write error as well, so the library state is always freed. The block and the
    // dsp state go before info, which the dsp state points to.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

bool encodeMp3(FILE* file, const std::vector<float>& samples, int channels, int sampleRate, std::string& error) {
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) {
        error = "LAME did not start";
        return false;
    }
    lame_set_num_channels(lame.get(), channels);
    lame_set_in_samplerate(lame.get(), sampleRate);
    // Set explicitly, because LAME may otherwise choose a lower output rate by itself.
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_mode(lame.get(), channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame.get(), vbr_default);
    lame_set_VBR_q(lame.get(), kMp3VbrQuality);
    lame_set_bWriteVbrTag(lame.get(), 1);  // carries the encoder delay and padding for gapless loops
    if (lame_init_params(lame.get()) < 0) {
        error = "LAME does not take this format";
        return false;
    }
    const size_t frames = samples.size() / channels;
    constexpr size_t kChunk = 8192;
    std::vector<float> left(kChunk), right(kChunk);
    // LAME's worst case for one call, 1.25 bytes per sample plus 7200: 8192 samples need 10240 +
    // 7200 = 17440 bytes.
    std::vector<unsigned char> out(kChunk * 5 / 4 + 7200);
    for (size_t done = 0; done < frames; done += kChunk) {
        const size_t count = std::min(kChunk, frames - done);
        for (size_t i = 0; i < count; ++i) {
            left[i] = samples[(done + i) * channels];
            // The offset is 0 for mono, so both sides get the same sample, and 1 for stereo.
            right[i] = samples[(done + i) * channels + (channels - 1)];
        }
        const int bytes = lame_encode_buffer_ieee_float(lame.get(), left.data(), right.data(), static_cast<int>(count),
                                                        out.data(), static_cast<int>(out.size()));
        // Zero bytes is normal while LAME is still filling a frame. Negative values are error
        // codes and must be caught before the value is used as a size.
        if (bytes < 0 || std::fwrite(out.data(), 1, bytes, file) != size_t(bytes)) {
            error = "the MP3 encoder failed";
            return false;
        }
    }
    const int bytes = lame_encode_flush(lame.get(), out.data(), static_cast<int>(out.size()));
    if (bytes < 0 || std::fwrite(out.data(), 1, bytes, file) != size_t(bytes)) {
        error = "the MP3 encoder failed";
        return false;
    }
    // Must come after the flush, when the totals are known: LAME goes back to the start of the
    // file and fills in the frame it reserved there.
    lame_mp3_tags_fid(lame.get(), file);
    return true;
}

// The encoder sets error itself when it returns false. On failure no partial file is left at the
// path, though a previous file there is already gone, as opening truncates it.
template <typename Encode>
bool writeFile(const std::string& path, Encode encode, std::string& error) {
    // Opened for reading too: LAME reads back its first frame to fill in the gapless tag.
    File file(std::fopen(path.c_str(), "w+b"), std::fclose);
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    if (!encode(file.get())) {
        // Closed before removal, since Windows does not normally delete an open file.
        file.reset();
        std::remove(path.c_str());
        return false;
    }
    // Writes are buffered, so a full disk may show up only here.
    if (std::fflush(file.get()) != 0) {
        error = "could not write " + path;
        file.reset();
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool writeOggVorbis(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
                    std::string& error) {
    return writeFile(
        path, [&](FILE* file) { return encodeVorbis(file, samples, channels, sampleRate, error); }, error);
}

bool writeMp3(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
              std::string& error) {
    return writeFile(
        path, [&](FILE* file) { return encodeMp3(file, samples, channels, sampleRate, error); }, error);
}

}  // namespace synth
