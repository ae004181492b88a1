// A pool restored from a stored pool state (presets, host state, the clipboard),
// with sample files looked up only inside a scratch folder of the target's own.
// Whatever the bytes: the reader returns; a file it opened lies inside the scratch
// folder; on success a pool with a path has a clip or waits for one, and the
// engine's record equals the mirror (loop frames always, the rest after a clear); a load that must not apply changes
// nothing, one that writes the mirrors only posts nothing.
//
// Input: one flags byte (bits 0-1 pool, bit 2 sample-only, bits 3-4 load mode:
// none, 1000, 1001, 1; bit 5 clear the pool first; bit 6 the same state is read once
// before, as a plain load, so the checked read meets a pool that already holds it), then
// the stored state. Every input starts from empty pools and leaves them empty.
#include "vesk/synth/SynthData.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/element/ReferenceElementHost.h"
#include "dsp/selection/Region.h"

#include "zoriduz/audio/Clip.h"

#include "kvbase/util/io/ByteStream.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Put32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}

void WriteWav(const std::filesystem::path& path, uint32_t frames)
{
    std::string b = "RIFF";
    Put32(b, 36 + frames * 4);
    b += "WAVEfmt ";
    Put32(b, 16);
    b += std::string("\x03\x00\x01\x00", 4);
    Put32(b, 44100);
    Put32(b, 44100 * 4);
    b += std::string("\x04\x00\x20\x00", 4);
    b += "data";
    Put32(b, frames * 4);
    for (uint32_t i = 0; i < frames; ++i)
        Put32(b, 0x3E800000u); // 0.25f
    std::ofstream(path, std::ios::binary) << b;
}

std::string Std(const String& text)
{
    return std::string(text.CStr(), text.Length());
}

// lib/kick.wav, lib/Set1/snare.wav, a file that is not audio and a folder named like
// a sample; the library folder is lib/ and the sub-path Set1/.
struct World {
    World()
    {
        const char* scratch = std::getenv("VESK_TEST_TMP");
        root = std::filesystem::path(scratch && *scratch ? scratch : "/tmp") /
               ("pool_state_fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "lib/Set1");
        std::filesystem::create_directories(root / "lib/folder.wav");
        WriteWav(root / "lib/kick.wav", 64);
        WriteWav(root / "lib/Set1/snare.wav", 48);
        std::ofstream(root / "lib/text.wav") << "not a sample";
        prefix = root.string() + "/";

        element = std::make_shared<DSP::Vesk::VeskElement>(&host, 44100.0f, 1, data);
        data->vesk = element;
        element->SetLibraryFolder(String((prefix + "lib/").c_str()));
        element->SetLibrarySubPath(String("Set1/"));
        element->SetPoolFileProbe([this](const String& path) { return Inside(path) && IsRegular(path); });
    }
    ~World()
    {
        element.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    bool Inside(const String& path) const
    {
        const std::string text = Std(path);
        return text.rfind(prefix, 0) == 0 && text.find("/..") == std::string::npos;
    }
    static bool IsRegular(const String& path)
    {
        std::error_code error;
        return std::filesystem::is_regular_file(std::filesystem::path(Std(path)), error);
    }

    std::filesystem::path root;
    std::string prefix;
    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::SynthData> data = std::make_shared<DSP::Vesk::SynthData>();
    std::shared_ptr<DSP::Vesk::VeskElement> element;
};

struct Mirror {
    std::shared_ptr<const String> path;
    std::shared_ptr<Velmar::Clip> clip;
    std::shared_ptr<DSP::Vesk::Sample> sample;
    std::shared_ptr<const DSP::Region> selection;
    uint64_t loopStart, loopEnd;

    static Mirror Of(const DSP::Vesk::VeskElement& e, uint32_t n)
    {
        return {e.GetPoolFilePath(n),  e.GetPoolClip(n),           e.GetPoolSample(n),
                e.GetPoolSelection(n), e.GetPoolLoopStartFrame(n), e.GetPoolLoopEndFrame(n)};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    DSP::Vesk::VeskElement& element = *world.element;
    const uint8_t flags = size > 0 ? data[0] : 0;
    const uint32_t n = flags & 3;
    const bool sampleOnly = (flags & 4) != 0;
    const uint32_t modes[] = {0, 1000, 1001, 1};
    const uint32_t mode = modes[(flags >> 3) & 3];
    for (uint32_t pool = 0; pool < 4; ++pool)
        FUZZ_CHECK(!element.GetPoolFilePath(pool) && !element.GetPoolClip(pool) && !element.GetPoolSample(pool));
    const std::vector<uint8_t> state = size > 1 ? std::vector<uint8_t>(data + 1, data + size) : std::vector<uint8_t>();
    if (flags & 64) {
        Util::ByteStream first(state.data(), state.size());
        first.SetByteOrder(Util::DataStream::LittleEndian);
        element.ReadPoolState(first, n, sampleOnly);
    }
    if (flags & 32)
        element.ClearPool(n);
    element.SetLoadMode(mode, mode != 0);
    const Mirror before = Mirror::Of(element, n);

    Util::ByteStream stream(state.data(), state.size());
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    const bool read = element.ReadPoolState(stream, n, sampleOnly);
    element.SetLoadMode(0, false);

    const Mirror after = Mirror::Of(element, n);
    if (after.clip && after.clip != before.clip)
        FUZZ_CHECK(after.path && world.Inside(*after.path));
    if (mode == 1000) {
        FUZZ_CHECK(after.path == before.path && after.clip == before.clip && after.sample == before.sample);
        FUZZ_CHECK(after.selection == before.selection && after.loopStart == before.loopStart &&
                   after.loopEnd == before.loopEnd);
    }
    if (mode == 1001)
        FUZZ_CHECK(after.clip == before.clip && after.sample == before.sample);
    if (read && mode != 1000 && mode != 1001) {
        const bool hasPath = after.path && !after.path->IsEmpty();
        FUZZ_CHECK(element.IsPoolAwaitingClip(n) == (hasPath && !after.clip));
        if (after.clip)
            FUZZ_CHECK(world.Inside(*after.path));
        if (flags & 32)
            FUZZ_CHECK(bool(after.sample) == bool(after.clip));
        if (after.selection)
            FUZZ_CHECK(!after.selection->IsEmpty() && after.selection->IsValid());
        // No audio runs: every command has reached the engine. A load into the mirrors
        // only leaves the record behind on purpose until the pool is cleared.
        const DSP::Vesk::SynthData::PoolRecord& record = world.data->pools[n];
        FUZZ_CHECK(record.loopStartFrame == after.loopStart && record.loopEndFrame == after.loopEnd);
        if (flags & 32) {
            FUZZ_CHECK(record.clip == after.clip && record.sample == after.sample && record.filePath == after.path);
            FUZZ_CHECK(record.selection == after.selection);
        }
    }
    // Empty pools again, and what the audio and UI sides would do before the next host call:
    // the commands run and are freed. Memory an input leaves behind (a clip, a sample, queued
    // commands) costs libFuzzer a leak scan of the whole heap, and a pool left loaded would
    // make the next input's outcome depend on this one.
    for (uint32_t pool = 0; pool < 4; ++pool)
        element.ClearPool(pool);
    element.ExecutePendingCommands();
    element.ServiceUICommands();
    return 0;
}
