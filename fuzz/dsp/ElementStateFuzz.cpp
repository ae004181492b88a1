// Element state blobs into the real element set: a blob is accepted exactly when it is
// well-formed (the saved values, a length word, exactly that many extra bytes), and what an
// element then saves, once reloaded, loads back, compares equal and saves again unchanged.
// The input: one byte picking the element, then the blob.
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"

#include "dsp/element/ReferenceElementHost.h"

#include "support/FuzzCheck.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Set {
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set;
    std::vector<std::shared_ptr<DSP::Element>> elements;
    Set() : set(DSP::Vesk::CreateDSPSet(nullptr, nullptr, &host, nullptr, 7, UI::MakeEditorObjects))
    {
        set->Configure(48000.0f, 1);
        for (const auto& entry : set->GetElements())
            elements.push_back(entry.second);
    }
};

Set& TheSet()
{
    static Set set;
    return set;
}

std::vector<uint8_t> Save(DSP::Element& element)
{
    std::vector<uint8_t> blob(DSP::Element::GetStateSize(element));
    FUZZ_CHECK(DSP::Element::SaveState(element, blob.data(), uint32_t(blob.size())));
    return blob;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    Set& set = TheSet();
    DSP::Element& element = *set.elements[data[0] % set.elements.size()];
    const uint8_t* blob = data + 1;
    const uint32_t length = uint32_t(size - 1);

    const uint32_t values = DSP::Element::GetParamsStateSize(element);
    bool wellFormed = false;
    if (length >= uint64_t(values) + 4) {
        uint32_t extra = 0;
        std::memcpy(&extra, blob + values, 4);
        wellFormed = uint64_t(values) + 4 + extra == length;
    }
    (void)DSP::Element::CompareState(element, blob, length, 0.001f);
    const bool accepted = DSP::Element::LoadState(element, blob, length);
    FUZZ_CHECK(accepted == wellFormed);

    // A load may derive one value from others (the synth element sets its master gain's
    // third slot from the gain), so a saved state is a fixed point from its second save on.
    const std::vector<uint8_t> first = Save(element);
    FUZZ_CHECK(DSP::Element::LoadState(element, first.data(), uint32_t(first.size())));
    const std::vector<uint8_t> saved = Save(element);
    FUZZ_CHECK(DSP::Element::LoadState(element, saved.data(), uint32_t(saved.size())));
    const auto same = DSP::Element::CompareState(element, saved.data(), uint32_t(saved.size()), 0.0f);
    FUZZ_CHECK(same && *same);
    FUZZ_CHECK(Save(element) == saved);
    return 0;
}
