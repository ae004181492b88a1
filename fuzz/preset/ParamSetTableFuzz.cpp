// The automatable-parameter table over a small element set: every entry is
// either a placeholder or a parameter of the set, no more entries than the
// table has records, and building again gives the same list.
#include "preset/PresetFuzzSet.h"

#include "plugincore/preset/ParamSetImpl.h"

#include "support/FuzzCheck.h"

#include <string>
#include <variant>
#include <vector>

namespace {

std::vector<std::string> Listing(const DSP::ParamSetImpl& params)
{
    std::vector<std::string> out;
    for (const DSP::ParamSetEntry& entry : params.GetEntries()) {
        const String id = std::visit([](const auto& p) { return p.GetName(); }, entry.param);
        out.push_back(std::string(entry.displayName.CStr()) + "\t" + id.CStr());
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PresetFuzz::FuzzSet set;
    DSP::ParamSetImpl params;
    params.Build(set, data, size);

    size_t lineEnds = 0;
    for (size_t i = 0; i < size; ++i)
        lineEnds += data[i] == '\n' || data[i] == '\r';
    FUZZ_CHECK(params.GetEntries().size() <= lineEnds + 1);
    for (const DSP::ParamSetEntry& entry : params.GetEntries()) {
        FUZZ_CHECK(!entry.displayName.IsEmpty());
        const bool known = std::visit(
            [&](const auto& p) {
                if (!p.GetImpl())
                    return true;
                for (const auto& element : {set.synth, set.fx})
                    if (p.Matches(element.get(), p.GetName()))
                        return element->GetParamMap().count(p.GetName()) == 1;
                return false;
            },
            entry.param);
        FUZZ_CHECK(known);
    }

    const std::vector<std::string> first = Listing(params);
    params.Build(set, data, size);
    FUZZ_CHECK(Listing(params) == first);
    return 0;
}
