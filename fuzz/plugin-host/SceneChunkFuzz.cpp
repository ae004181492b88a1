// The test host splits the instance's chunk into element states and replaces pool 0 in the
// synthesizer's: any bytes either split back to themselves or are refused, and a replacement
// either leaves the states as they were or puts the new pool state where the old one stood.
#include "Scene.h"

#include "support/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> chunk(data, data + size);
    std::vector<std::vector<uint8_t>> parts;
    if (PluginHost::SplitChunk(chunk, parts)) {
        FUZZ_CHECK(PluginHost::JoinChunk(parts) == chunk);
        PluginHost::Scene scene;
        scene.samplePath = "/fuzz.wav";
        scene.selection = PluginHost::Selection {0.0, 1.0, 80.0, 4000.0};
        const std::vector<uint8_t> pool = PluginHost::WritePoolState(scene);
        const std::vector<std::vector<uint8_t>> before = parts;
        std::string error;
        if (PluginHost::ReplacePoolZero(parts, pool, error)) {
            // One state changed, it holds the new pool state, and it parses again.
            size_t changed = 0;
            for (size_t i = 0; i < parts.size(); ++i) {
                if (parts[i] == before[i])
                    continue;
                ++changed;
                FUZZ_CHECK(std::search(parts[i].begin(), parts[i].end(), pool.begin(), pool.end()) != parts[i].end());
            }
            FUZZ_CHECK(changed <= 1);
            FUZZ_CHECK(PluginHost::ReplacePoolZero(parts, pool, error));
        } else {
            FUZZ_CHECK(parts == before);
            FUZZ_CHECK(!error.empty());
        }
    }
    PluginHost::Selection selection;
    if (PluginHost::ParseSelection(std::string(data, data + size), selection))
        FUZZ_CHECK(selection.firstSecond >= 0.0 && selection.firstSecond < selection.lastSecond &&
                   selection.lowHz >= 0.0 && selection.lowHz < selection.highHz);
    return 0;
}
