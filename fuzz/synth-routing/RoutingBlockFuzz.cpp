// Routing blocks through the routing controller over the synthesizer's modules:
// whatever the bytes, reading ends cleanly, the slot parameters mirror exactly what
// the router holds, and what was read writes a block that reads back the same.
// The first byte picks the whole-routing reader or the pool reader of pool 0-3.
#include "vesk/synth/modulation/ModRoutingController.h"

#include "../../tests/vesk/plugin/synth/modulation/RoutingFixture.h"

#include "kvbase/util/io/ByteStream.h"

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

// Building a rig (some thirty modules with their parameters and signals) costs far more
// than reading a block, so both rigs are built once. Before each input the reader is put
// back as it was built by reading the routing it started with (a whole-routing read clears
// everything first), and is checked to hold exactly what a fresh one holds; the copy is only
// ever read whole.
struct Rigs {
    Rig rig;
    Rig copy {false};
    std::vector<uint8_t> pristine;
    std::vector<std::string> records;
    std::vector<std::pair<uint32_t, uint32_t>> slots;

    Rigs()
    {
        rig.Chunk();
        Util::ByteStream stream;
        stream.SetByteOrder(Util::DataStream::LittleEndian);
        FUZZ_CHECK(rig.routing.WriteRouting(stream));
        pristine = stream.GetBytes();
        records = rig.Records();
        slots = rig.SlotValues();
    }

    // What the processing side would do before the next call: run the queued commands,
    // then a second chunk frees what the first retired. Left for the next input, that memory
    // would make libFuzzer scan the whole heap for a leak after every input.
    void Settle()
    {
        for (Rig* r : {&rig, &copy}) {
            r->Chunk();
            r->Chunk();
        }
    }

    Rig& Fresh()
    {
        Util::ByteStream stream(pristine.data(), pristine.size());
        stream.SetByteOrder(Util::DataStream::LittleEndian);
        FUZZ_CHECK(rig.routing.ReadRouting(stream));
        Settle();
        FUZZ_CHECK(rig.Records() == records && rig.SlotValues() == slots);
        return rig;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t mode = data[0] % 5;
    Util::ByteStream stream(data + 1, size - 1);
    stream.SetByteOrder(Util::DataStream::LittleEndian);

    static Rigs rigs;
    Rig& rig = rigs.Fresh();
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
            FUZZ_CHECK(slot.source->GetValue() < DSP::Vesk::ModRoutingController::kSourceCount &&
                       slot.type->GetValue() <= 7);

    Util::ByteStream written;
    written.SetByteOrder(Util::DataStream::LittleEndian);
    FUZZ_CHECK(rig.routing.WriteRouting(written));
    written.SetPosition(0);
    Rig& copy = rigs.copy;
    FUZZ_CHECK(copy.routing.ReadRouting(written));
    FUZZ_CHECK(written.AtEnd());
    FUZZ_CHECK(copy.Records() == records);
    FUZZ_CHECK(copy.SlotValues() == rig.SlotValues());
    rigs.Settle();
    return 0;
}
