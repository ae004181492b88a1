/*
 * Writes interleaved float samples to a WAV file and reads a sound file's rate, both through
 * libsndfile.
 */
#include "SampleFile.h"

#include <sndfile.h>

namespace PluginHost {

bool WriteWav(const std::string& path, const std::vector<float>& frames, int channels, int rate, std::string& error)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    // The library counts frames, one sample per channel: six stereo samples make three. The
    // channel count must not be zero.
    const auto count = static_cast<sf_count_t>(frames.size() / size_t(channels));
    const bool written = sf_writef_float(file, frames.data(), count) == count;
    // The message belongs to the open handle, so it is fetched before closing.
    if (!written)
        error = sf_strerror(file);
    sf_close(file);
    return written;
}

bool ReadSampleRate(const std::string& path, double& rate)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return false;
    sf_close(file);
    rate = info.samplerate;
    return rate > 0.0;
}

} // namespace PluginHost
