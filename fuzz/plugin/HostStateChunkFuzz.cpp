// The host state chunk of opcode 31 comes from a project file: any bytes either restore whole or
// leave the instance's sound exactly as it was.
#include "plugincore/Plugin.h"
#include "plugincore/PluginDispatcher.h"
#include "plugincore/StateChunk.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int32_t QuietHost(int32_t, uint32_t, uint32_t, void*, void*) { return 0; }

void* gInstance = nullptr;
std::vector<uint8_t> gBaseline;

int32_t Call(uint32_t opcode, uint32_t index, void* args)
{
    return DispatchPluginCoreCall(kPluginMagic, opcode, index, gInstance, args);
}

KvStateRecord StateCall(uint32_t subOperation, const uint8_t* data, uint32_t size)
{
    KvStateRecord record{};
    record.subOperation = subOperation;
    record.size = size;
    record.data = const_cast<uint8_t*>(data);
    FUZZ_CHECK(Call(31, 1, &record) == kPluginOk);
    return record;
}

std::vector<uint8_t> Save()
{
    std::vector<uint8_t> bytes(StateCall(kStateSize, nullptr, 0).size);
    FUZZ_CHECK(StateCall(kStateWriteFull, bytes.data(), static_cast<uint32_t>(bytes.size())).failed == 0);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("VESK_TEST_TMP");
    const std::string store = std::string(tmp ? tmp : "/tmp") + "/fuzz-chunk-" + std::to_string(::getpid()) + ".sqlite3";
    ::setenv("VESK_REGISTRY", store.c_str(), 1);
    KvCreationRecord record{};
    record.hostCallback = &QuietHost;
    record.instanceSlot = &gInstance;
    record.sampleRate = 44100.0f;
    record.channelFormat = 1;
    FUZZ_CHECK(DispatchPluginCoreCall(kPluginMagic, 1, 0, nullptr, &record) == kPluginOk);
    gBaseline = Save();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gInstance == nullptr)
        LLVMFuzzerInitialize(nullptr, nullptr);
    const KvStateRecord restore = StateCall(kStateRestore, data, static_cast<uint32_t>(size));
    if (restore.failed != 0) {
        FUZZ_CHECK(Save() == gBaseline);
    } else {
        // Only a chunk that splits exactly into one part per element is accepted.
        KvInstanceInfoRecord info{};
        FUZZ_CHECK(DispatchPluginCoreCall(kPluginMagic, 37, 0, gInstance, &info) == kPluginOk);
        std::vector<StateChunk::Part> parts;
        FUZZ_CHECK(StateChunk::Split(data, size, info.count, nullptr, parts));
        FUZZ_CHECK(StateCall(kStateRestore, gBaseline.data(), static_cast<uint32_t>(gBaseline.size())).failed == 0);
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
    return 0;
}
