// A pool sample read with playback settings from presets and host state (mode, loop
// flag and frames, start position, direction, cross-fade length, call sizes): every
// read stays inside the sample and the table (ASan), returns at most what was asked,
// keeps the position inside the sample and gives finite frames no louder than the
// two cross-faded segments together.
#include "vesk/synth/pools/Sample.h"

#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/FileType.h"

#include "kvbase/util/OperationStatus.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kLengths = 64;

void Put32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}

// Samples of 1 .. 64 stereo frames in [-1, 1], made once from float WAV files.
const std::vector<std::shared_ptr<DSP::Vesk::Sample>>& Samples()
{
    static const std::vector<std::shared_ptr<DSP::Vesk::Sample>> samples = [] {
        std::vector<std::shared_ptr<DSP::Vesk::Sample>> all;
        char folder[] = "/tmp/sample_reader_fuzz.XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        for (uint32_t n = 1; n <= kLengths; ++n) {
            std::string b = "RIFF";
            Put32(b, 36 + n * 8);
            b += "WAVEfmt ";
            Put32(b, 16);
            b += std::string("\x03\x00\x02\x00", 4);
            Put32(b, 44100);
            Put32(b, 44100 * 8);
            b += std::string("\x08\x00\x20\x00", 4);
            b += "data";
            Put32(b, n * 8);
            for (uint32_t i = 0; i < 2 * n; ++i) {
                const float v = std::sin(float(i) * 0.7f);
                uint32_t bits;
                std::memcpy(&bits, &v, 4);
                Put32(b, bits);
            }
            const std::string path = std::string(folder) + "/" + std::to_string(n) + ".wav";
            std::ofstream(path, std::ios::binary) << b;
            Util::OperationStatus status(String("Creating Velmar clip"));
            Velmar::Clip::Options options;
            options.status = &status;
            options.path = String(path.c_str());
            options.fileType = Velmar::Decode::Wav;
            options.makeTempFile = false;
            Velmar::Clip clip(options);
            auto sample = std::make_shared<DSP::Vesk::Sample>();
            sample->FillFromClip(clip);
            if (!sample->IsValid())
                std::abort();
            all.push_back(sample);
            unlink(path.c_str());
        }
        rmdir(folder);
        return all;
    }();
    return samples;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint64_t Take(int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | (at < size ? data[at++] : 0);
        return v;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in {data, size};
    auto sample = Samples()[in.Take(1) % kLengths];
    const uint64_t N = sample->GetFrameCount();
    const uint8_t flags = uint8_t(in.Take(1));
    sample->SetPlaybackMode(flags & 3);
    sample->SetLoopEnabled(flags & 4);
    sample->SetBackwards(flags & 8);
    // Small values most of the time, any 64-bit value when the flag says so.
    auto frame = [&](bool wide) { return wide ? in.Take(8) : in.Take(1); };
    const uint64_t loopStart = frame(flags & 16), loopEnd = frame(flags & 32);
    sample->SetLoopFrames(loopStart, loopEnd);
    sample->SetPosition(frame(flags & 64));
    const uint32_t tableLength = uint32_t(in.Take(2) % 4097);
    sample->SetXFadeTable(tableLength ? std::make_shared<DSP::Vesk::XFadeTable>(tableLength) : nullptr);
    std::vector<float> a(256), b(256);
    float* out[2] = {a.data(), b.data()};
    while (in.at < in.size) {
        const uint32_t n = uint32_t(in.Take(1)) + 1;
        const uint32_t got = sample->ReadFrames(n, 2, out);
        FUZZ_CHECK(got <= n);
        FUZZ_CHECK(sample->GetPosition() <= N);
        for (uint32_t i = 0; i < got; ++i)
            FUZZ_CHECK(std::isfinite(a[i]) && std::fabs(a[i]) <= 2.0f && std::fabs(b[i]) <= 2.0f);
    }
    sample->SetXFadeTable(nullptr);
    return 0;
}
