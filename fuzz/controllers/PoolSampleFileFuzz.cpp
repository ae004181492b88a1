// Any file offered to a pool: it is either refused with a caption and a text, or opened
// as a clip at 6000-192000 Hz with at least 100 frames.
#include "vesk/controllers/PoolSampleFiles.h"

#include "zoriduz/audio/Clip.h"

#include "audio/MemoryFile.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file(data, size);
    const UI::SampleFileCheck check = UI::OpenSampleFile(file.Path());
    if (!check.clip) {
        FUZZ_CHECK(!check.caption.IsEmpty());
        FUZZ_CHECK(!check.text.IsEmpty());
        return 0;
    }
    FUZZ_CHECK(check.caption.IsEmpty());
    const float rate = check.clip->GetSampleRate();
    FUZZ_CHECK(rate >= 6000.0f && rate <= 192000.0f);
    FUZZ_CHECK(check.clip->GetFrameCount() >= 100);
    return 0;
}
