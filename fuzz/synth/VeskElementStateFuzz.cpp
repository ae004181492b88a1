// The whole state of "Vesk Element", its parameter values and its blob: whatever the
// bytes, loading ends cleanly, and what the element then saves loads into another
// element that saves the same bytes.
#include "VeskStateWorld.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    VeskStateFuzz::World& world = VeskStateFuzz::TheWorld();
    DSP::Vesk::VeskElement& element = *world.reader.element;
    element.SetLoadMode(0, false);
    (void)DSP::Element::LoadState(element, data, uint32_t(size));
    VeskStateFuzz::CheckAfterRead(element, {0, false});

    const std::vector<uint8_t> saved = world.reader.State();
    world.echo.element->SetLoadMode(0, false);
    FUZZ_CHECK(DSP::Element::LoadState(*world.echo.element, saved.data(), uint32_t(saved.size())));
    FUZZ_CHECK(world.echo.State() == saved);
    return 0;
}
