// Routing blocks through the routing controller over the synthesizer's modules:
// whatever the bytes, reading ends cleanly, the slot parameters mirror exactly what
// the router holds, and what was read writes a block that reads back the same.
// The first byte picks the whole-routing reader or the pool reader of pool 0-3.
#include "vesk/synth/ModRoutingController.h"

#include "../../tests/vesk/plugin/synth/RoutingFixture.h"

#include "kvbase/util/ByteStream.h"

#include "support/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using RoutingTest::Rig;

uint32_t UsedSlots(const Rig& rig)
{
    uint32_t used = 0;
    for (const auto& [key, slots] : rig.routing.GetTargets())
        for (const auto& slot : slots)
            used += slot.source->GetValue() != 0 ? 1 : 0;
    return used;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t mode = data[0] % 5;
    Util::ByteStream stream(data + 1, size - 1);
    stream.SetByteOrder(Util::DataStream::LittleEndian);

    Rig rig;
    if (mode == 4)
        rig.routing.ReadRouting(stream);
    else
        rig.routing.ReadPoolRouting(stream, mode);
    rig.Chunk();

    // Every routing the router keeps is mirrored in one slot, and nothing else is.
    const std::vector<std::string> records = rig.Records();
    FUZZ_CHECK(UsedSlots(rig) == records.size());
    for (const auto& [key, slots] : rig.routing.GetTargets())
        for (const auto& slot : slots)
            FUZZ_CHECK(slot.source->GetValue() < DSP::Vesk::ModRoutingController::kSourceCount && slot.type->GetValue() <= 7);

    Util::ByteStream written;
    written.SetByteOrder(Util::DataStream::LittleEndian);
    FUZZ_CHECK(rig.routing.WriteRouting(written));
    written.SetPosition(0);
    Rig copy(false);
    FUZZ_CHECK(copy.routing.ReadRouting(written));
    FUZZ_CHECK(written.AtEnd());
    FUZZ_CHECK(copy.Records() == records);
    FUZZ_CHECK(copy.SlotValues() == rig.SlotValues());
    return 0;
}
