// The whole state of "Vesk Element", its parameter values and its blob: whatever the
// bytes, loading ends cleanly, and what the element then saves, once reloaded, loads
// into another element that saves the same bytes.
#include "VeskStateWorld.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    VeskStateFuzz::World& world = VeskStateFuzz::TheWorld();
    world.Reset();
    DSP::Vesk::VeskElement& element = *world.reader.element;
    element.SetLoadMode(0, false);
    (void)DSP::Element::LoadState(element, data, uint32_t(size));
    VeskStateFuzz::CheckAfterRead(element, {0, false});

    // A load derives the master gain's third slot from the gain, so what a fresh
    // element saves is a fixed point only from its second save on.
    const std::vector<uint8_t> first = world.reader.State();
    world.echo.element->SetLoadMode(0, false);
    FUZZ_CHECK(DSP::Element::LoadState(*world.echo.element, first.data(), uint32_t(first.size())));
    const std::vector<uint8_t> saved = world.echo.State();
    FUZZ_CHECK(DSP::Element::LoadState(*world.echo.element, saved.data(), uint32_t(saved.size())));
    FUZZ_CHECK(world.echo.State() == saved);
    // The blob part reads back whole: only a derived parameter may differ.
    FUZZ_CHECK(world.echo.ExtraBytes() == world.reader.ExtraBytes());
    world.reader.Settle();
    world.echo.Settle();
    return 0;
}
