/*
 * Turns vectors of floats into pool samples by way of real files. WriteWav stores the channels in
 * the scratch folder, OpenClip opens the path, and MakeClip and MakeSample chain these steps. A
 * clip that fails to open comes back as null, and MakeSample then returns a sample that was not
 * filled, so tests check the result first. Writing the same name twice in one folder replaces the
 * earlier file.
 */
#pragma once

// Pool samples for tests: float WAV files written at test time, opened as clips.

#include "frameworks/kvbase/util/io/FileTestSupport.h"

#include "vesk/synth/pools/Sample.h"

#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/FileType.h"

#include "kvbase/util/OperationStatus.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace SampleTest {

using Channels = std::vector<std::vector<float>>;

// Writes the lowest byte first, as WAV requires, whatever the byte order of the host: 16 becomes
// 10 00 00 00 in hex.
inline void Put32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}
inline void Put16(std::string& b, uint16_t v)
{
    b.push_back(char(v & 0xFF));
    b.push_back(char(v >> 8));
}

// A 32-bit float WAV file of the channels at rate.
inline String WriteWav(const FileTestSupport::ScratchFolder& folder, const std::string& name, const Channels& x,
                       uint32_t rate)
{
    // There must be at least one channel, and the others must be as long as the first, whose
    // length sets the frame count.
    const uint16_t channels = uint16_t(x.size());
    const uint32_t frames = uint32_t(x[0].size());
    std::string b = "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file: 100 stereo frames give 36 + 800 =
    // 836.
    Put32(b, 36 + frames * channels * 4);
    b += "WAVEfmt ";
    Put32(b, 16);
    // Format 3 is IEEE float.
    Put16(b, 3);
    Put16(b, channels);
    Put32(b, rate);
    // Bytes per second, then bytes per frame: stereo at 44100 Hz gives 352800 and 8.
    Put32(b, rate * channels * 4);
    Put16(b, uint16_t(channels * 4));
    Put16(b, 32);
    b += "data";
    Put32(b, frames * channels * 4);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c) {
            uint32_t bits;
            // Copies the float's bit pattern, so the value is stored without conversion.
            std::memcpy(&bits, &x[c][i], 4);
            Put32(b, bits);
        }
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(folder.Std(name), std::ios::binary) << b;
    return folder.Str(name);
}

inline std::shared_ptr<Velmar::Clip> OpenClip(const String& path)
{
    Util::OperationStatus status(String("Creating Velmar clip"));
    Velmar::Clip::Options options;
    options.status = &status;
    options.path = path;
    options.fileType = Velmar::Decode::Wav;
    options.makeTempFile = false;
    auto clip = std::make_shared<Velmar::Clip>(options);
    return status.failed ? nullptr : clip;
}

inline std::shared_ptr<Velmar::Clip> MakeClip(const FileTestSupport::ScratchFolder& folder, const Channels& x,
                                              uint32_t rate = 44100, const std::string& name = "s.wav")
{
    return OpenClip(WriteWav(folder, name, x, rate));
}

// A sample holding exactly the frames (as a file preview fills it).
inline std::shared_ptr<DSP::Vesk::Sample> MakeSample(const FileTestSupport::ScratchFolder& folder, const Channels& x,
                                                     uint32_t rate = 44100, const std::string& name = "s.wav")
{
    auto sample = std::make_shared<DSP::Vesk::Sample>();
    auto clip = MakeClip(folder, x, rate, name);
    if (clip)
        sample->FillFromClip(*clip);
    return sample;
}

} // namespace SampleTest
