// The host state chunk of opcode 31 comes from a project file. Inputs reach sub-ops 3 and 4
// through the entry point in two forms: raw bytes, and one of the instance's real chunks
// (default, after parameter changes, after a rate change) with the input's edits applied.
// Every chunk either restores to a state that saves and compares as itself, or is refused and
// leaves sub-op 2's bytes as they were; a compare never changes anything.
#include "plugincore/Plugin.h"
#include "plugincore/PluginDispatcher.h"
#include "plugincore/StateChunk.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int32_t QuietHost(int32_t, uint32_t, uint32_t, void*, void*)
{
    return 0;
}

void* gInstance = nullptr;
std::vector<uint8_t> gBaseline;
std::vector<std::vector<uint8_t>> gRealChunks;

int32_t Call(uint32_t opcode, uint32_t index, void* args)
{
    return DispatchPluginCoreCall(kPluginMagic, opcode, index, gInstance, args);
}

KvStateRecord StateCall(uint32_t subOperation, const uint8_t* data, uint32_t size, float tolerance = 0.0f)
{
    KvStateRecord record {};
    record.subOperation = subOperation;
    record.size = size;
    record.data = const_cast<uint8_t*>(data);
    record.tolerance = tolerance;
    FUZZ_CHECK(Call(31, 1, &record) == kPluginOk);
    return record;
}

std::vector<uint8_t> Save()
{
    std::vector<uint8_t> bytes(StateCall(kStateSize, nullptr, 0).size);
    FUZZ_CHECK(StateCall(kStateWriteFull, bytes.data(), static_cast<uint32_t>(bytes.size())).failed == 0);
    return bytes;
}

void Restore(const std::vector<uint8_t>& chunk)
{
    FUZZ_CHECK(StateCall(kStateRestore, chunk.data(), static_cast<uint32_t>(chunk.size())).failed == 0);
}

// Moves every element float parameter of the UI side to the other end of its range.
void ChangeParameters()
{
    uint32_t count = 0;
    FUZZ_CHECK(Call(12, 1, &count) == kPluginOk);
    std::vector<uint8_t> records(size_t(kElementParameterInfoBytes) * (count + 1));
    KvParameterInfoRequest request {count, 0, records.data()};
    FUZZ_CHECK(Call(13, 1, &request) == kPluginOk);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = records.data() + size_t(i) * kElementParameterInfoBytes;
        uint32_t kind = 0;
        float minimum = 0.0f, maximum = 0.0f;
        std::memcpy(&kind, r + kParameterInfoKindOffset, 4);
        std::memcpy(&minimum, r + kElementParameterInfoRangeOffset, 4);
        std::memcpy(&maximum, r + kElementParameterInfoRangeOffset + 4, 4);
        KvParameterValue value {i, 0.0f};
        Call(14, 1, &value);
        value.value = kind == 1 ? 1.0f - value.value : value.value == minimum ? maximum : minimum;
        Call(15, 1, &value);
    }
}

// The input's real chunk: a selector byte, then edits of four bytes each: a 16-bit position,
// an action (overwrite, flip, cut the chunk there, or insert) and a byte.
std::vector<uint8_t> MutatedRealChunk(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> chunk = gRealChunks[data[0] % gRealChunks.size()];
    for (size_t i = 1; i + 4 <= size; i += 4) {
        if (chunk.empty())
            break;
        const size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % chunk.size();
        const uint8_t value = data[i + 3];
        switch (data[i + 2] % 4) {
        case 0:
            chunk[at] = value;
            break;
        case 1:
            chunk[at] ^= value;
            break;
        case 2:
            chunk.resize(at);
            break;
        default:
            chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(at), value);
            break;
        }
    }
    return chunk;
}

void CheckChunk(const std::vector<uint8_t>& chunk, float tolerance)
{
    const auto size = static_cast<uint32_t>(chunk.size());
    // A compare reads the chunk and changes nothing.
    const KvStateRecord compare = StateCall(kStateCompare, chunk.data(), size, tolerance);
    FUZZ_CHECK(compare.failed != 0 || compare.match <= 1);
    FUZZ_CHECK(Save() == gBaseline);
    if (chunk == gBaseline)
        FUZZ_CHECK(compare.failed == 0 && compare.match == 1);

    const KvStateRecord restore = StateCall(kStateRestore, chunk.data(), size);
    if (restore.failed != 0) {
        FUZZ_CHECK(Save() == gBaseline);
        return;
    }
    // What was accepted saves as a state that restores and compares as itself.
    const std::vector<uint8_t> restored = Save();
    const KvStateRecord self = StateCall(kStateCompare, restored.data(), static_cast<uint32_t>(restored.size()));
    FUZZ_CHECK(self.failed == 0 && self.match == 1);
    Restore(restored);
    FUZZ_CHECK(Save() == restored);
    Restore(gBaseline);
    FUZZ_CHECK(Save() == gBaseline);
}

// What the host's audio and UI threads would do between two calls: one block runs the
// commands the loads posted and the UI service frees them. Without it they pile up from
// input to input, and every input that leaves memory behind costs libFuzzer a leak scan of
// the whole heap.
void Settle()
{
    std::vector<float> left(32, 0.0f), right(32, 0.0f);
    float* channels[2] = {left.data(), right.data()};
    KvBlockRecord block {};
    block.frames = 32;
    block.channels = channels;
    FUZZ_CHECK(Call(22, 0, &block) == kPluginOk);
    static_cast<Plugin*>(static_cast<PluginCore*>(gInstance))->OnUITimer();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("VESK_TEST_TMP");
    const std::string store = std::string(tmp ? tmp : "/tmp") + "/fuzz-chunk-" + std::to_string(::getpid()) +
                              ".sqlite3";
    ::setenv("VESK_REGISTRY", store.c_str(), 1);
    KvCreationRecord record {};
    record.hostCallback = &QuietHost;
    record.instanceSlot = &gInstance;
    record.sampleRate = 44100.0f;
    record.channelFormat = 1;
    FUZZ_CHECK(DispatchPluginCoreCall(kPluginMagic, 1, 0, nullptr, &record) == kPluginOk);
    gBaseline = Save();
    gRealChunks.push_back(gBaseline);
    ChangeParameters();
    gRealChunks.push_back(Save());
    KvFormatRecord format {48000.0f, 1};
    FUZZ_CHECK(Call(17, 1, &format) == kPluginOk);
    gRealChunks.push_back(Save());
    format.sampleRate = 44100.0f;
    FUZZ_CHECK(Call(17, 1, &format) == kPluginOk);
    Restore(gBaseline);
    FUZZ_CHECK(Save() == gBaseline);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gInstance == nullptr)
        LLVMFuzzerInitialize(nullptr, nullptr);
    // Odd first bytes pick a real chunk to edit; even ones hand the rest over as it is.
    if (size > 0 && (data[0] & 1) != 0) {
        CheckChunk(MutatedRealChunk(data, size), float(data[0] >> 1) / 64.0f);
    } else {
        const std::vector<uint8_t> raw(size > 0 ? data + 1 : data, data + size);
        CheckChunk(raw, 0.0f);
        // An accepted raw chunk splits exactly into one part per element.
        const KvStateRecord restore = StateCall(kStateRestore, raw.data(), static_cast<uint32_t>(raw.size()));
        if (restore.failed == 0) {
            KvInstanceInfoRecord info {};
            FUZZ_CHECK(DispatchPluginCoreCall(kPluginMagic, 37, 0, gInstance, &info) == kPluginOk);
            std::vector<StateChunk::Part> parts;
            FUZZ_CHECK(StateChunk::Split(raw.data(), raw.size(), info.count, nullptr, parts));
            Restore(gBaseline);
        }
    }

    // The splitter alone, with any element count: parts stay inside the chunk and fill it.
    if (size > 0) {
        std::vector<StateChunk::Part> parts;
        const uint32_t count = data[0] % 8;
        if (StateChunk::Split(data + 1, size - 1, count, nullptr, parts)) {
            uint64_t total = 0;
            for (const StateChunk::Part& part : parts) {
                FUZZ_CHECK(part.data >= data + 1 && part.data + part.size <= data + size);
                total += part.size + 4;
            }
            FUZZ_CHECK(parts.size() == count && total == size - 1);
        }
    }
    Settle();
    return 0;
}
