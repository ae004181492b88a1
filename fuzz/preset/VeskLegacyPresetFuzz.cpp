// Old presets through the product's preset file: a file either fails with one
// of the preset errors or loads; a legacy load leaves every converted value in
// the shape the conversions promise.
#include "preset/PresetScratch.h"
#include "preset/ProductFuzzSet.h"

#include "vesk/preset/PresetFile.h"
#include "vesk/preset/PresetMetadata.h"

#include "plugincore/preset/PresetDSPSetInterface.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementDispatcher.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/Exception.h"

#include "support/FuzzCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <variant>

namespace {

// Backing fields for the parameters registered below. A deque keeps the addresses of its entries
// when more are appended at the end, where a vector could move them, and it holds real bools that
// can be pointed to. As the first base of the element it is built before the dispatcher and
// destroyed after it, so the registered pointers stay valid throughout.
struct Storage {
    std::deque<float> floats;
    std::deque<bool> bools;
    std::deque<uint32_t> enums;
};

// Enough of the product's elements for the converted parameters to land.
class Element : private Storage, public DSP::ElementDispatcher {
public:
    Element(DSP::ElementHost* host, const char* name, bool vesk)
        : ElementDispatcher(host, String(name), 44100.0f, 1, 0, 0, 1)
    {
        // Shared by the three helpers through capture by reference, so parameters are numbered in
        // the order of the calls: Filter_Mode gets 0, Pool0_Playback_Mode 1, Pool0_Loop_Enabled 2.
        uint32_t index = 0;
        auto addFloat = [&](const char* id, float lo, float hi) {
            // The lower bound doubles as the default, so the wide amounts start at -1e30 and not
            // at 0.
            AddFloatParam(index++, String(id), {lo, hi}, lo, &floats.emplace_back());
        };
        auto addBool = [&](const char* id) { AddBoolParam(index++, String(id), false, &bools.emplace_back()); };
        auto addEnum = [&](const char* id, uint32_t hi) {
            AddEnumParam(index++, String(id), {0, hi}, 0, nullptr, &enums.emplace_back());
        };
        if (vesk) {
            addEnum("Filter_Mode", 20);
            addEnum("Pool0_Playback_Mode", 3);
            addBool("Pool0_Loop_Enabled");
            addBool("LFO0_Sync");
            addFloat("LFO0_RateSync", 0.0f, 38.0f);
            addFloat("ENV0_Attack", -1e30f, 1e30f);
            addFloat("Filter_Cutoff_Target0_Amount", -1e30f, 1e30f);
            addFloat("Filter_Cutoff_Target1_Amount", -1e30f, 1e30f);
        } else {
            addFloat("Delay_TimeSyncedLeft", 0.0f, 38.0f);
            addEnum("FX Mode", 1);
            addBool("Reverb_MasterEnabled");
            addBool("Reverb_SendEnabled");
        }
        FinishParamRegistration();
    }

protected:
    void ProcessAudio(uint32_t, float**) override {}
};

template <typename Entry> auto ValueOf(const Preset::PresetFileBase& file, const char* element, const char* id)
{
    const auto& entry = file.GetContents().Params().at(Preset::ParamKey(String(element), String(id)));
    // std::get throws when the entry holds another kind of parameter. Nothing here catches that,
    // so a value converted to the wrong kind ends the run as a finding.
    return *std::get<Entry>(entry).value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The path is made once per process, and each input overwrites the same file.
    static const std::string in = PresetFuzz::ScratchPath("vesk-legacy-preset-in");
    FUZZ_CHECK(PresetFuzz::WriteBytes(in, data, size));

    PresetFuzz::ProductSet set([](DSP::ElementHost* host, const char* name) {
        return std::make_shared<Element>(host, name, String(name) == "Vesk Element");
    });
    Preset::PresetFile file(set.presets.get(), set.metadata.get(), nullptr, nullptr);
    if (!PresetFuzz::TryLoad(file, in))
        return 0;
    // The checks below are promises of the conversions alone, so a preset in the current format
    // stops here and is not applied either.
    if (!file.IsFromLegacy())
        return 0;
    using Float = Preset::PresetFloatParam;
    // The filter modes a conversion may produce. The list has gaps: 5, 9, 10, 12 and 13 lie within
    // the registered range of 0 to 20 but fail here.
    static constexpr std::array<uint32_t, 10> kModes = {2, 3, 4, 6, 7, 8, 11, 14, 15, 16};
    const uint32_t mode = ValueOf<Preset::PresetEnumParam>(file, "Vesk Element", "Filter_Mode");
    FUZZ_CHECK(std::find(kModes.begin(), kModes.end(), mode) != kModes.end());
    for (const char* id : {"LFO0_RateSync"}) {
        const float synced = ValueOf<Float>(file, "Vesk Element", id);
        // A NaN fails as well, since both comparisons are false for it.
        FUZZ_CHECK(synced >= 0.0f && synced <= 38.0f);
    }
    const float delay = ValueOf<Float>(file, "EffectCanopy", "Delay_TimeSyncedLeft");
    FUZZ_CHECK(delay >= 0.0f && delay <= 38.0f);
    const bool loop = ValueOf<Preset::PresetBoolParam>(file, "Vesk Element", "Pool0_Loop_Enabled");
    const uint32_t playback = ValueOf<Preset::PresetEnumParam>(file, "Vesk Element", "Pool0_Playback_Mode");
    // With the loop off, playback modes 1 and 3 are findings; with it on, any mode passes.
    FUZZ_CHECK(loop || playback == 0 || playback == 2);
    // One of the two cutoff slots holds the envelope amount, never quite 0.
    const float a0 = ValueOf<Float>(file, "Vesk Element", "Filter_Cutoff_Target0_Amount");
    const float a1 = ValueOf<Float>(file, "Vesk Element", "Filter_Cutoff_Target1_Amount");
    // Takes the first slot unless it is practically zero: 0 and 0.25 give 0.25 and pass, while 0
    // and 0.000001 give 0.000001 and fail.
    const float amount = std::fabs(a0) >= 1e-5f ? a0 : a1;
    FUZZ_CHECK(!std::isnan(amount) && std::fabs(amount) >= 1e-5f);
    FUZZ_CHECK(!ValueOf<Preset::PresetBoolParam>(file, "EffectCanopy", "Reverb_MasterEnabled") ||
               !ValueOf<Preset::PresetBoolParam>(file, "EffectCanopy", "Reverb_SendEnabled"));
    // Comes last because the checks read the file's contents, not the elements; this step only has
    // to finish without a crash or an escaping exception.
    set.presets->Apply(file.GetContents());
    return 0;
}
