// Preset XML into a file object over a small element set: a file either fails
// with one of the preset errors or loads; what loads applies within every
// parameter's range, and its saved document reads back and saves to the same text.
#include "preset/PresetFuzzSet.h"
#include "preset/PresetScratch.h"

#include "kvbase/util/Exception.h"

#include "support/FuzzCheck.h"

#include <variant>

namespace {

using PresetFuzz::FuzzPresetFile;
using PresetFuzz::FuzzSet;
using PresetFuzz::TryLoad;

template <typename T> bool InRange(const DSP::ElementParam<T>& param)
{
    const T value = param.GetValue(1);
    const value_range<T> range = param.GetRange();
    return !(value < range.first) && !(range.last < value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string in = PresetFuzz::ScratchPath("preset-file-in");
    static const std::string first = PresetFuzz::ScratchPath("preset-file-first");
    static const std::string second = PresetFuzz::ScratchPath("preset-file-second");
    FUZZ_CHECK(PresetFuzz::WriteBytes(in, data, size));

    FuzzSet set;
    FuzzPresetFile file(&set.presets);
    file.Init();
    if (!TryLoad(file, in))
        return 0;
    set.presets.Apply(file.GetContents());
    for (const auto& element : {set.synth, set.fx})
        for (const auto& [id, handle] : element->GetParamMap())
            FUZZ_CHECK(std::visit([](const auto& p) { return InRange(p); }, handle));

    file.Save(String(first.c_str()), file.GetContents(), false);
    FuzzPresetFile again(&set.presets);
    again.Init();
    FUZZ_CHECK(TryLoad(again, first));
    again.Save(String(second.c_str()), again.GetContents(), false);
    FUZZ_CHECK(PresetFuzz::ReadBytes(first) == PresetFuzz::ReadBytes(second));
    return 0;
}
