// What a user hands the test host: a score file, and through the instance's chunk any pool's
// state. A score either reads, its events in time order, each one of the kinds a line names and
// none after its end, or stops with a line and a reason; a pool replaced anywhere in a chunk puts
// the new state where the old one stood, in one element state at most, and parses again.
#include "Scene.h"
#include "Score.h"

#include "support/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace {

bool IsScoreWord(uint32_t word)
{
    const uint32_t status = word >> 24, first = word >> 16 & 0xFF, second = word >> 8 & 0xFF;
    if ((word & 0xFF) != 0 || first > 127 || second > 127)
        return false;
    switch (status) {
    case 0x80:
    case 0xD0:
        return second == 0;
    case 0x90:
    case 0xB0:
    case 0xE0:
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(data, data + size);
    const auto parsed = PluginHost::ParseScore(text, 44100.0);
    if (const auto* score = std::get_if<PluginHost::Score>(&parsed)) {
        uint64_t last = 0;
        for (const PluginHost::ScoreEvent& event : score->events) {
            FUZZ_CHECK(event.frame >= last && IsScoreWord(event.word));
            last = event.frame;
        }
        FUZZ_CHECK(score->endFrame >= last);
    } else {
        const auto& error = std::get<PluginHost::ScoreError>(parsed);
        FUZZ_CHECK(error.line >= 1 && !error.reason.empty());
    }

    const std::vector<uint8_t> chunk(data, data + size);
    std::vector<std::vector<uint8_t>> parts;
    if (!PluginHost::SplitChunk(chunk, parts))
        return 0;
    PluginHost::Scene scene;
    scene.samplePath = "/fuzz.wav";
    scene.pool = size % PluginHost::Scene::kPoolCount;
    const std::vector<uint8_t> pool = PluginHost::WritePoolState(scene);
    const std::vector<std::vector<uint8_t>> before = parts;
    std::string error;
    if (PluginHost::ReplacePool(parts, scene.pool, pool, error)) {
        size_t changed = 0;
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i] != before[i]) {
                ++changed;
                FUZZ_CHECK(std::search(parts[i].begin(), parts[i].end(), pool.begin(), pool.end()) != parts[i].end());
            }
        FUZZ_CHECK(changed <= 1);
        FUZZ_CHECK(PluginHost::ReplacePool(parts, scene.pool, pool, error));
    } else {
        FUZZ_CHECK(parts == before && !error.empty());
    }
    FUZZ_CHECK(!PluginHost::ReplacePool(parts, PluginHost::Scene::kPoolCount, pool, error));
    return 0;
}
