// A clip over any file: construction either fails with a recorded message or gives
// an edit list whose version 0 reads, in pieces of any size, exactly the frames
// the decoder holds; consolidation keeps the sound.
#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/DetectFileType.h"
#include "zoriduz/audio/decode/FileType.h"

#include "audio/MemoryFile.h"
#include "support/FuzzCheck.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

String TempFolder()
{
    const char* root = std::getenv("VESK_TEST_TMP");
    return String(root && *root ? root : "/tmp");
}

// Reads until a piece comes back shorter than step. When frames is a multiple of step, that takes
// one more read which must succeed with 0 frames: 200 frames in steps of 50 need five reads.
std::vector<float> ReadAll(Velmar::Clip& clip, uint32_t step, uint64_t frames)
{
    auto reader = clip.CreateReader(0);
    FUZZ_CHECK(reader != nullptr);
    std::vector<float> all;
    std::vector<float> piece(std::size_t {step} * clip.GetChannelCount());
    for (;;) {
        uint32_t got = 0;
        int error = 0;
        FUZZ_CHECK(clip.ReadInterleaved(reader.get(), step, piece.data(), &got, &error));
        FUZZ_CHECK(got <= step);
        all.insert(all.end(), piece.begin(), piece.begin() + std::size_t {got} * clip.GetChannelCount());
        if (got < step)
            break;
    }
    // Catches both missing and surplus frames, since the loop itself does not stop at the expected
    // count.
    FUZZ_CHECK(all.size() == frames * clip.GetChannelCount());
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Velmar::Decode;
    // One byte picks the step, and the other twelve are the least that a RIFF or FORM header
    // takes.
    if (size < 13)
        return 0;
    // Gives 1 to 97, never 0, which would keep ReadAll from ending.
    const uint32_t step = 1 + data[0] % 97;
    MemoryFile file(data + 1, size - 1);
    int type = 0;
    DetectFileType(file.Path(), nullptr, &type, false, true);

    Util::OperationStatus status(String("Creating Velmar clip"));
    Velmar::Clip clip(&status, 1u, file.Path(), TempFolder(), type, 0, {FourCC("vess")});
    // Refusing the input is a valid outcome, provided that a message comes with it.
    if (status.failed) {
        FUZZ_CHECK(!status.message.IsEmpty());
        return 0;
    }
    FUZZ_CHECK(type == Wav || type == Aiff);
    const uint64_t frames = clip.GetFrameCount();
    FUZZ_CHECK(clip.GetVersionLength(0) == frames);
    // Longer clips stop here, which bounds the memory and time that one input can cost.
    if (frames > (1 << 16))
        return 0;
    const std::vector<float> before = ReadAll(clip, step, frames);
    FUZZ_CHECK(clip.Consolidate(nullptr, nullptr, nullptr));
    clip.CloseSources();
    const std::vector<float> after = ReadAll(clip, step, frames);
    // Float files can hold NaN, which never equals itself, so two NaNs in the same place count as
    // a match. Passing both ends also compares the lengths.
    FUZZ_CHECK(std::equal(before.begin(), before.end(), after.begin(), after.end(),
                          [](float a, float b) { return a == b || (a != a && b != b); }));
    return 0;
}
