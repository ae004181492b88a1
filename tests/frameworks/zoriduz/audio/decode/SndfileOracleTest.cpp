// The WAV and AIFF decoders against an independent reader, over files that
// reader writes itself: frame counts equal, doubles equal exactly, floats equal.

#include "zoriduz/audio/decode/aiff/Decoder.h"
#include "zoriduz/audio/decode/wav/Decoder.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using FileTestSupport::ScratchFolder;
using namespace Velmar::Decode;

// One file layout for libsndfile to write. The aiff flag picks both the file extension and the
// decoder under test.
struct Format {
    const char* name;
    int format; // container | subtype
    bool aiff;
};

// The 14 layouts are each written with four channel counts and three lengths, 168 files in all.
// The sowt row stores its samples with the low byte first, unlike the other AIFF rows.
const Format kFormats[] = {
    {"wav-u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, false},
    {"wav-16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},
    {"wav-24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, false},
    {"wav-32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, false},
    {"wav-float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false},
    {"wavex-16", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, false},
    {"wavex-24", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, false},
    {"wavex-float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, false},
    {"aiff-s8", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, true},
    {"aiff-16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
    {"aiff-24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, true},
    {"aiff-32", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, true},
    {"aifc-sowt-16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, true},
    {"aifc-fl32", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, true},
};

// Writes channels × frames of noise (with full-scale values) through libsndfile.
bool WriteWithOracle(const std::string& path, int format, int channels, int frames, int rate)
{
    // Zeroed first, so that the fields not set below hold no stray values when libsndfile reads
    // the structure.
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // The seed comes from the format, channel count and length, so a failing combination gets the
    // same samples again on the next run.
    std::mt19937 random(static_cast<unsigned>(format) * 31u + static_cast<unsigned>(channels * 7 + frames));
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<double> samples(static_cast<std::size_t>(channels) * frames);
    for (double& s : samples)
        s = noise(random);
    if (!samples.empty()) {
        // Puts a value at negative full scale and one close to positive full scale into the data.
        // With one channel and one frame both lines hit the same element, and 0.999 remains.
        samples[0] = -1.0;
        samples.back() = 0.999;
    }
    // The call counts frames, not samples: 6 channels of 20001 frames are 120006 values but must
    // return 20001.
    const bool ok = sf_writef_double(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

// Opens the file, sizes the buffer from what libsndfile reports and leaves the typed read to the
// callback, so doubles and floats share one path. The info structure is filled for the caller, who
// compares against it. A file that does not open gives an empty vector.
template <typename T, typename Read> std::vector<T> ReadWithOracle(const std::string& path, SF_INFO& info, Read read)
{
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    // Integer data is read as it stands, not rescaled to the peak.
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
    std::vector<T> out(static_cast<std::size_t>(info.frames) * info.channels);
    read(file, out.data(), info.frames);
    sf_close(file);
    return out;
}

TEST(SndfileOracleTest, DecodersAgreeWithTheOracle)
{
    ScratchFolder folder;
    for (const Format& f : kFormats) {
        for (int channels : {1, 2, 3, 6}) {
            // The lengths are all odd, so odd channel counts give odd data sizes with 8-bit and
            // 24-bit samples: 777 mono frames of 24 bits are 2331 bytes. That brings the chunk's
            // pad byte into play, which must not count as sound.
            for (int frames : {1, 777, 20001}) {
                const std::string path = folder.Std(std::string(f.name) + "-" + std::to_string(channels) + "-" +
                                                    std::to_string(frames) + (f.aiff ? ".aif" : ".wav"));
                ASSERT_TRUE(WriteWithOracle(path, f.format, channels, frames, 48000)) << path;
                const std::string what = path.substr(path.rfind('/') + 1);

                SF_INFO info {};
                const std::vector<double> doubles = ReadWithOracle<double>(
                    path, info, [](SNDFILE* s, double* out, sf_count_t n) { sf_readf_double(s, out, n); });
                // A second zeroed structure, because libsndfile expects the format field to be 0
                // when it opens such a file for reading.
                SF_INFO floatInfo {};
                const std::vector<float> floats = ReadWithOracle<float>(
                    path, floatInfo, [](SNDFILE* s, float* out, sf_count_t n) { sf_readf_float(s, out, n); });

                Result result;
                // Held through the base class so that the checks below are the same for both
                // decoders.
                std::unique_ptr<Decoder> decoder;
                if (f.aiff)
                    decoder = std::make_unique<AIFF::Decoder>(String(path.c_str()), &result, std::vector<uint32_t> {});
                else
                    decoder = std::make_unique<WAV::Decoder>(String(path.c_str()), &result, std::vector<uint32_t> {});
                ASSERT_TRUE(result.IsOk()) << what << ": " << result.message.CStr();
                // These checks have to stop the test on a mismatch: the buffers below are sized
                // from libsndfile's counts, and the decoder would write past them if it took the
                // file to have more channels.
                ASSERT_EQ(decoder->GetFrameCount(), static_cast<uint64_t>(info.frames)) << what;
                ASSERT_EQ(decoder->GetChannelCount(), channels) << what;
                EXPECT_EQ(decoder->GetSampleRate(), 48000.0f) << what;

                std::vector<double> ours(doubles.size());
                int error = 0;
                ASSERT_TRUE(decoder->ReadDouble(0, static_cast<uint32_t>(frames), ours.data(), &error))
                    << what << error;
                std::vector<float> oursFloat(floats.size());
                // The start frame is passed with each call, so the float read begins at 0 again
                // and does not carry on from the double read.
                ASSERT_TRUE(decoder->ReadFloat(0, static_cast<uint32_t>(frames), oursFloat.data(), &error)) << what;
                // Compared without any tolerance. The fatal assertions stop at the first differing
                // sample, which keeps one wrong conversion from printing thousands of failures.
                for (std::size_t i = 0; i < ours.size(); ++i) {
                    ASSERT_EQ(ours[i], doubles[i]) << what << " sample " << i;
                    ASSERT_EQ(oursFloat[i], floats[i]) << what << " sample " << i;
                }
            }
        }
    }
}

} // namespace
