// The synth element's state blob from hosts, presets, undo snapshots and the clipboard:
// whatever the bytes, the read ends cleanly and restores the caller's load mode; a blob
// without the magic changes nothing; and whatever the element then holds writes a blob
// that another element reads back to the same bytes.
#include "VeskStateWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    VeskStateFuzz::World& world = VeskStateFuzz::TheWorld();
    world.Reset();
    DSP::Vesk::VeskElement& element = *world.reader.element;

    const std::vector<uint8_t> before = world.reader.ExtraBytes();
    // The first byte picks the load the caller announces.
    const uint32_t modes[] = {DSP::Vesk::VeskElement::kLoadPreset, DSP::Vesk::VeskElement::kLoadOwnState,
                              DSP::Vesk::VeskElement::kLoadKeepReference};
    const std::pair<uint32_t, bool> mode {size ? modes[data[0] % 3] : 0, size && (data[0] & 4) != 0};
    element.SetLoadMode(mode.first, mode.second);
    const uint8_t* blob = size ? data + 1 : data;
    const uint32_t length = size ? uint32_t(size - 1) : 0;
    element.ReadExtraBytes(blob, length);
    VeskStateFuzz::CheckAfterRead(element, mode);

    uint32_t magic = 0;
    if (length >= 4)
        std::memcpy(&magic, blob, 4);
    if (magic != DSP::Vesk::VeskElement::kStateMagic)
        FUZZ_CHECK(world.reader.ExtraBytes() == before);

    const std::vector<uint8_t> written = world.reader.ExtraBytes();
    element.SetLoadMode(0, false);
    world.echo.element->SetLoadMode(0, false);
    world.echo.element->ReadExtraBytes(written.data(), uint32_t(written.size()));
    FUZZ_CHECK(world.echo.ExtraBytes() == written);
    world.reader.Settle();
    world.echo.Settle();
    return 0;
}
