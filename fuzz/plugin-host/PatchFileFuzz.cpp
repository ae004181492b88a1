// A patch file handed to the test host's --preset: it reads, or says why not; the bytes it
// carries replace the synthesizer's in a chunk built around them and come back whole.
#include "PatchFile.h"
#include "Scene.h"

#include "support/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(data, data + size);
    PluginHost::Patch patch;
    std::string error;
    if (!PluginHost::ReadPatch(text, patch, error)) {
        FUZZ_CHECK(error.rfind("preset: ", 0) == 0);
        return 0;
    }
    std::vector<PluginHost::ParameterInfo> parameters(1);
    parameters[0].name = "Vesk Pool0_Gain";
    std::vector<std::string> settings;
    if (PluginHost::PatchSettings(patch, parameters, settings, error))
        FUZZ_CHECK(settings.size() == patch.values.size());
    else
        FUZZ_CHECK(!error.empty());
    // A synthesizer state whose bytes open with the header; the patch's take their place.
    const std::vector<uint8_t> header = {0xDE, 0xCF, 0x0D, 0xD0, 0xDA, 0x07, 0, 0, 0x6B, 0x01, 0, 0, 1, 0, 0, 0};
    std::vector<uint8_t> state = {1, 2, 3, uint8_t(header.size()), 0, 0, 0};
    state.insert(state.end(), header.begin(), header.end());
    std::vector<std::vector<uint8_t>> parts = {state};
    FUZZ_CHECK(PluginHost::ReplaceSynthBytes(parts, patch.synthBytes, error));
    FUZZ_CHECK(parts[0].size() == 7 + patch.synthBytes.size());
    FUZZ_CHECK(std::equal(patch.synthBytes.begin(), patch.synthBytes.end(), parts[0].begin() + 7));
    return 0;
}
