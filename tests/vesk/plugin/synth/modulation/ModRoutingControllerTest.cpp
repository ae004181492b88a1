/*
 * Checks that two views of the modulation routing stay in step: the connections held by the
 * router, and the source and type parameters of the three slots that each target owns. Connecting,
 * disconnecting and reading a stored block change both, so the tests compare Records() with the
 * slot values. A Rig starts with the default route, ENV4 into slot 2 of Master Gain, unless it is
 * built with false. Source number 0 means an unused slot; LFO0 is 1, ENV0 is 6, Macro1 is 11, and
 * 19 to 22 are Velocity, KeyTracking, Aftertouch and ModWheel.
 */
#include "vesk/synth/modulation/ModRoutingController.h"

#include "vesk/plugin/synth/modulation/RoutingFixture.h"

#include "kvbase/util/io/ByteStream.h"

#include <gtest/gtest.h>

#include <any>

namespace {

using namespace RoutingTest;
using Controller::EnumParam;

// The pointer form of any_cast yields null instead of throwing when the value is empty or has
// another type, so a key that does not resolve comes back as nullptr.
EnumParam* Resolve(ModRoutingController& routing, const char* key)
{
    const std::any value = routing.ResolveKeyPath(String(key));
    EnumParam* const* param = std::any_cast<EnumParam*>(&value);
    return param ? *param : nullptr;
}

TEST(ModRoutingControllerTest, KeysReachTheSlotParametersOnly)
{
    Rig rig;
    struct Case {
        const char* key;
        bool resolves;
    };
    // A key is module, input, slot and parameter joined by underscores. Each rejected key breaks
    // one rule: slot 3 is past the last, the slot part is missing, the parameter is unknown, a
    // part trails behind, the input is unknown, the slot is not a digit, or a part is empty.
    const Case cases[] = {
        {"Master_Gain_Target0_ModSource", true},
        {"Pool1_Gain_Target2_ModType", true},
        {"LFO4_Attack_Target1_ModSource", true},
        {"Master_Gain_Target3_ModSource", false},
        {"Master_Gain_ModSource", false},
        {"Pool0_Gain_Target0_Amount", false},
        {"Master_Gain_Target0_ModSource_X", false},
        {"Master_Volume_Target0_ModSource", false},
        {"Master_Gain_TargetX_ModSource", false},
        {"Master_Gain__ModSource", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(rig.routing, c.key) != nullptr, c.resolves) << c.key;

    // The default route shows through the keys: Envelope 5, an envelope.
    EXPECT_EQ(Resolve(rig.routing, "Master_Gain_Target2_ModSource")->GetValue(), 10u);
    EXPECT_EQ(Resolve(rig.routing, "Master_Gain_Target2_ModType")->GetValue(), 1u);
    EXPECT_EQ(*rig.routing.GetSlotSourceName("Master", "Gain", 2), String("Envelope 5"));
}

TEST(ModRoutingControllerTest, AFreshSetHasOnlyTheDefaultRoute)
{
    Rig rig;
    // The map has one entry per module and input, not per slot, so this number changes whenever a
    // target input is added or removed.
    EXPECT_EQ(rig.routing.GetTargets().size(), 81u);
    for (const auto& [key, slots] : rig.routing.GetTargets()) {
        for (uint32_t s = 0; s < ModRoutingController::kSlotCount; ++s) {
            // ENV4 has number 10 because envelopes start at 6: 6 + 4 = 10.
            const bool isDefault = key == String("Master_Gain") && s == 2;
            EXPECT_EQ(slots[s].source->GetValue(), isDefault ? 10u : 0u) << key.CStr() << " " << s;
            EXPECT_EQ(slots[s].type->GetValue(), isDefault ? 1u : 0u) << key.CStr() << " " << s;
        }
    }
    EXPECT_EQ(rig.Records(), (std::vector<std::string> {"ENV4:Output>Master:Gain@2"}));
    // Source parameters reach one past the last source, types one past the last type.
    const auto& slot = rig.routing.GetTargets().at(String("Filter_Cutoff"))[0];
    EXPECT_EQ(slot.source->GetRange().last, 23u);
    EXPECT_EQ(slot.type->GetRange().last, 8u);
    EXPECT_EQ(*ModRoutingController::GetSourceDisplayName(23), String("None"));
}

TEST(ModRoutingControllerTest, SlotTypesFollowTheSourceKind)
{
    Rig rig(false);
    struct Case {
        const char* source;
        uint32_t number;
        uint32_t type;
        const char* name;
    };
    // Router names of LFOs and envelopes count from 0 but display names from 1, so LFO2 has number
    // 3 and shows as "LFO 3". Macros count from 1 in both: Macro8 is 11 + 7 = 18.
    const Case cases[] = {
        {"LFO2", 3, 2, "LFO 3"},          {"ENV0", 6, 1, "Envelope 1"},           {"Macro8", 18, 3, "Macro 8"},
        {"Velocity", 19, 4, "Velocity"},  {"KeyTracking", 20, 5, "Key Tracking"}, {"Aftertouch", 21, 6, "After Touch"},
        {"ModWheel", 22, 7, "Mod Wheel"},
    };
    for (const Case& c : cases) {
        rig.routing.Connect(c.source, "Output", "Filter", "Cutoff", 1);
        EXPECT_EQ(rig.Source("Filter", "Cutoff", 1), c.number) << c.source;
        EXPECT_EQ(rig.Type("Filter", "Cutoff", 1), c.type) << c.source;
        EXPECT_EQ(*rig.routing.GetSlotSourceName("Filter", "Cutoff", 1), String(c.name));
    }
    // Each connect replaced the slot's routing.
    EXPECT_EQ(rig.Records(), (std::vector<std::string> {"ModWheel:Output>Filter:Cutoff@1"}));
    // A source the router does not know leaves type 0.
    rig.routing.Connect("Nowhere", "Output", "Filter", "Cutoff", 0);
    // A failed connect must leave both parameters at 0; a number without a routing behind it would
    // show a source that does nothing.
    EXPECT_EQ(rig.Type("Filter", "Cutoff", 0), 0u);
    EXPECT_EQ(rig.Source("Filter", "Cutoff", 0), 0u);
}

TEST(ModRoutingControllerTest, CombineRulesInOrder)
{
    struct Case {
        uint32_t c, d;
        int32_t code;
    };
    // Source numbers of the lower and upper slot with the expected code. Key tracking (20) on
    // either side gives 0 and outranks the rest, so 19 with 20 is 0 while 19 with 1 is 1. Two LFOs
    // give 0, two envelopes 2, an LFO with an envelope 1. Performance sources and macros give 1,
    // even beside an empty slot as in 22 with 0.
    const Case cases[] = {
        {1, 5, 0},  {6, 2, 1},  {3, 10, 1}, {7, 8, 2},  {20, 1, 0},  {6, 20, 0}, {19, 20, 0},
        {19, 1, 1}, {2, 21, 1}, {22, 0, 1}, {11, 6, 1}, {18, 18, 1}, {0, 0, 0},  {0, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModRoutingController::ChooseCombineOperation(c.c, c.d), c.code) << c.c << "," << c.d;
}

TEST(ModRoutingControllerTest, ConnectChoosesTheOperationOfNeighbouringSlots)
{
    Rig rig(false);
    ModRoutingController& r = rig.routing;
    r.Connect("LFO0", "Output", "Pool0", "Gain", 0);
    r.Connect("ENV1", "Output", "Pool0", "Gain", 1);
    // The code is stored on the lower slot of a pair. LFO0 and ENV1 are sources 1 and 7, an LFO
    // with an envelope, hence 1.
    EXPECT_EQ(r.GetCombineOperation("Pool0", "Gain", 0), 1);
    r.Connect("LFO1", "Output", "Pool0", "Gain", 2);
    EXPECT_EQ(r.GetCombineOperation("Pool0", "Gain", 1), 1);

    r.Connect("Velocity", "Output", "Pool1", "Pan", 0);
    r.Connect("KeyTracking", "Output", "Pool1", "Pan", 1);
    // Sources 19 and 20: key tracking decides, so the code is 0 although velocity is in the pair.
    EXPECT_EQ(r.GetCombineOperation("Pool1", "Pan", 0), 0);

    // A new lower slot takes the code for itself and the slot above.
    r.Connect("ENV0", "Output", "Filter", "Cutoff", 1);
    r.Connect("ENV2", "Output", "Filter", "Cutoff", 0);
    // ENV2 in slot 0 and ENV0 in slot 1 are two envelopes, which gives 2. The order in which the
    // slots were filled does not matter here.
    EXPECT_EQ(r.GetCombineOperation("Filter", "Cutoff", 0), 2);

    // With slots 0 and 2 the code lands on slot 0 (slot 1 keeps its own).
    r.Connect("Macro1", "Output", "Master", "Pan", 0);
    r.Connect("LFO0", "Output", "Master", "Pan", 2);
    EXPECT_EQ(r.GetCombineOperation("Master", "Pan", 0), 1);
    EXPECT_EQ(r.GetCombineOperation("Master", "Pan", 1), 0);
    // An unknown module reads as 0, which a caller cannot tell from a real code 0.
    EXPECT_EQ(r.GetCombineOperation("Nowhere", "Pan", 0), 0);
}

TEST(ModRoutingControllerTest, DisconnectionsClearTheirSlots)
{
    Rig rig(false);
    ModRoutingController& r = rig.routing;
    r.Connect("LFO0", "Output", "Pool0", "Gain", 0);
    r.Connect("LFO0", "Output", "Pool0", "Pan", 1);
    r.Connect("LFO0", "Output", "Filter", "Cutoff", 2);
    r.Connect("ENV0", "Output", "Pool0", "Gain", 1);
    const auto listed = r.ListTargetsOfSource("LFO0");
    EXPECT_EQ(listed.size(), 3u);

    // No slot is passed: the controller has to find slot 1 by the source and the target input.
    r.DisconnectSourceFromTarget("LFO0", "Pool0", "Pan");
    EXPECT_FALSE(r.IsTargetSlotUsed("Pool0", "Pan", 1));
    EXPECT_TRUE(r.IsTargetSlotUsed("Pool0", "Gain", 0));

    // Removes both remaining LFO0 routes, while ENV0 in the neighbouring slot of Pool0 Gain has to
    // stay.
    r.DisconnectSource("LFO0");
    EXPECT_FALSE(r.IsTargetSlotUsed("Pool0", "Gain", 0));
    EXPECT_FALSE(r.IsTargetSlotUsed("Filter", "Cutoff", 2));
    EXPECT_EQ(rig.Type("Filter", "Cutoff", 2), 0u);
    EXPECT_TRUE(r.ListTargetsOfSource("LFO0").empty());
    EXPECT_EQ(rig.Records(), (std::vector<std::string> {"ENV0:Output>Pool0:Gain@1"}));

    r.Disconnect("Pool0", "Gain", 1);
    EXPECT_TRUE(rig.Records().empty());
    EXPECT_EQ(rig.Source("Pool0", "Gain", 1), 0u);
    // Slots past the last are ignored.
    r.Connect("LFO0", "Output", "Pool0", "Gain", 3);
    EXPECT_TRUE(rig.Records().empty());
}

TEST(ModRoutingControllerTest, ChangesSignalAndReadsDoNot)
{
    Rig rig;
    int fired = 0;
    // The signal reports the call, not an effective change: LFO3 is connected to nothing, yet both
    // of its disconnects count, which makes four.
    rig.routing.GetChangedSignal().connect([&] { ++fired; });
    rig.routing.Connect("LFO0", "Output", "Pool0", "Gain", 0);
    rig.routing.Disconnect("Pool0", "Gain", 0);
    rig.routing.DisconnectSource("LFO3");
    rig.routing.DisconnectSourceFromTarget("LFO3", "Pool0", "Gain");
    EXPECT_EQ(fired, 4);
    // A state load is not an edit (the set records an undo step per change).
    Util::ByteStream block(Block({{"LFO0", "Output", "Pool0", "Gain", 0}}));
    EXPECT_TRUE(rig.routing.ReadRouting(block));
    EXPECT_EQ(fired, 4);
}

TEST(ModRoutingControllerTest, AWrittenBlockReadsBackTheSame)
{
    Rig from;
    from.routing.Connect("LFO0", "Output", "Pool0", "Gain", 0);
    from.routing.Connect("ENV1", "Output", "Pool0", "Gain", 1);
    from.routing.Connect("Macro3", "Output", "Filter", "Cutoff", 2);
    // A feedback pair: the router puts a delay behind one of them.
    from.routing.Connect("LFO1", "Output", "ENV2", "Attack", 0);
    from.routing.Connect("ENV2", "Output", "LFO1", "Rate", 0);
    Util::ByteStream stream;
    ASSERT_TRUE(from.routing.WriteRouting(stream));

    Rig to(false);
    // The receiving set starts with a route that the stream lacks, so equal records prove that
    // reading replaces the routing instead of merging into it.
    to.routing.Connect("Velocity", "Output", "Master", "Pan", 1);
    stream.SetPosition(0);
    ASSERT_TRUE(to.routing.ReadRouting(stream));
    // The reader stops exactly behind the end marker, so other data may follow the block in the
    // same stream.
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(to.Records(), from.Records());
    EXPECT_EQ(to.SlotValues(), from.SlotValues());

    // The default block is the default route alone.
    Util::ByteStream defaults;
    ModRoutingController::WriteDefaultRouting(defaults);
    defaults.SetPosition(0);
    ASSERT_TRUE(to.routing.ReadRouting(defaults));
    // The receiver was built without the default route, so it can match a fresh Rig only by taking
    // that route from the block.
    EXPECT_EQ(to.SlotValues(), Rig().SlotValues());

    // The two markers alone clear everything.
    Util::ByteStream empty(Block({}));
    ASSERT_TRUE(to.routing.ReadRouting(empty));
    EXPECT_TRUE(to.Records().empty());
    EXPECT_EQ(to.SlotValues(), Rig(false).SlotValues());
}

TEST(ModRoutingControllerTest, ReadingOutsideBlocks)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        std::vector<std::string> records;
    };
    std::vector<uint8_t> truncated = Block(
        {{"LFO0", "Output", "Pool0", "Gain", 0}, {"LFO1", "Output", "Pool1", "Gain", 0}});
    // Ten bytes reach back over the end marker into the second record and leave the first one
    // whole.
    truncated.erase(truncated.end() - 10, truncated.end());
    // Built without an end marker, so the four bytes appended below stand where the next record
    // would begin and are taken as the length of its first string.
    std::vector<uint8_t> hugeString = Block({{"LFO0", "Output", "Pool0", "Gain", 0}}, false);
    for (uint8_t b : {0xEF, 0xEE, 0xEE, 0x7E})
        hugeString.push_back(b);
    // Every case starts from the default route. An empty stream fails before anything is cleared,
    // so that route survives; once a block has begun, the old routing is gone even if the read
    // fails later. Connections made before the failure stay. Records that cannot be connected are
    // skipped and do not make the read fail, which is why a block of nothing but unknown names
    // returns true with no records.
    const Case cases[] = {
        {"empty stream", {}, false, {"ENV4:Output>Master:Gain@2"}},
        {"slots outside 0-2 are skipped",
         Block({{"LFO0", "Output", "Pool0", "Gain", 3},
                {"LFO0", "Output", "Pool0", "Gain", -1},
                {"LFO1", "Output", "Pool0", "Pan", 2}}),
         true,
         {"LFO1:Output>Pool0:Pan@2"}},
        {"no end marker: read to the end",
         Block({{"LFO0", "Output", "Pool0", "Gain", 0}}, false),
         true,
         {"LFO0:Output>Pool0:Gain@0"}},
        {"cut inside a record keeps the records before", truncated, false, {"LFO0:Output>Pool0:Gain@0"}},
        {"a length past the bytes left", hugeString, false, {"LFO0:Output>Pool0:Gain@0"}},
        {"unknown modules and inputs change nothing",
         Block({{"LFO9", "Output", "Pool0", "Gain", 0},
                {"LFO0", "Output", "Pool0", "Volume", 0},
                {"LFO0", "Output", "Pool7", "Gain", 0},
                {"LFO0", "Out", "Pool0", "Gain", 1},
                {"Pool0", "Output", "Pool1", "Gain", 0}}),
         true,
         {}},
        {"a slot named twice keeps the later routing",
         Block({{"LFO0", "Output", "Pool0", "Gain", 0}, {"ENV0", "Output", "Pool0", "Gain", 0}}),
         true,
         {"ENV0:Output>Pool0:Gain@0"}},
    };
    for (const Case& c : cases) {
        Rig rig;
        Util::ByteStream stream {std::vector<uint8_t>(c.bytes)};
        EXPECT_EQ(rig.routing.ReadRouting(stream), c.ok) << c.what;
        EXPECT_EQ(rig.Records(), c.records) << c.what;
        // The slot parameters agree with what the router holds.
        uint32_t used = 0;
        // Counts the slots with a non-zero source over all targets. A slot filled for a rejected
        // record, or left over from the default route, would push the count above the number of
        // records.
        for (const auto& [key, slots] : rig.routing.GetTargets())
            for (const auto& slot : slots)
                used += slot.source->GetValue() != 0;
        EXPECT_EQ(used, c.records.size()) << c.what;
    }
}

TEST(ModRoutingControllerTest, PoolBlocksReplaceOnePoolsRoutings)
{
    Rig rig;
    ModRoutingController& r = rig.routing;
    r.Connect("LFO0", "Output", "Pool1", "Gain", 0);
    r.Connect("ENV0", "Output", "Pool1", "Pan", 1);
    r.Connect("LFO0", "Output", "Pool2", "Gain", 0);

    Util::ByteStream written;
    // Writes pool 1's two routes only; the default route and the one into Pool2 must not turn up
    // in the other set.
    ASSERT_TRUE(r.WritePoolRouting(written, 1));
    written.SetPosition(0);
    Rig other(false);
    ASSERT_TRUE(other.routing.ReadPoolRouting(written, 1));
    EXPECT_EQ(other.Records(), (std::vector<std::string> {"ENV0:Output>Pool1:Pan@1", "LFO0:Output>Pool1:Gain@0"}));

    // Pool 1's routings go; a record naming another pool is connected as stored.
    Util::ByteStream paste(
        Block({{"Macro1", "Output", "Pool1", "FineTune", 2}, {"LFO3", "Output", "Pool3", "Gain", 1}}));
    ASSERT_TRUE(r.ReadPoolRouting(paste, 1));
    EXPECT_EQ(rig.Records(), (std::vector<std::string> {"ENV4:Output>Master:Gain@2", "LFO0:Output>Pool2:Gain@0",
                                                        "LFO3:Output>Pool3:Gain@1", "Macro1:Output>Pool1:FineTune@2"}));
    // The old route into this slot is gone from the router, and its parameter has to be back at 0
    // as well.
    EXPECT_EQ(rig.Source("Pool1", "Gain", 0), 0u);
    EXPECT_EQ(rig.Source("Pool1", "FineTune", 2), 11u);
    // LFO3 is source 4, as LFO numbers start at 1. The slot is filled although the read was for
    // pool 1.
    EXPECT_EQ(rig.Source("Pool3", "Gain", 1), 4u);

    Util::ByteStream cut;
    // The empty stream fails before pool 2 is cleared, so its route from LFO0, source 1, is still
    // there below.
    EXPECT_FALSE(r.ReadPoolRouting(cut, 2));
    EXPECT_EQ(rig.Source("Pool2", "Gain", 0), 1u);
}

TEST(ModRoutingControllerTest, TheAudioSideFollowsReads)
{
    Rig rig;
    // Brings the default route to the audio side first, so that the next chunk has to replace ENV4
    // and Master and not just fill an empty list.
    rig.Chunk();
    Util::ByteStream block(Block({{"LFO0", "Output", "Pool0", "Gain", 0}}));
    ASSERT_TRUE(rig.routing.ReadRouting(block));
    rig.Chunk();
    std::vector<String> live;
    for (const auto& module : *rig.live)
        live.push_back(module->GetName());
    EXPECT_EQ(live, (std::vector<String> {String("LFO0"), String("Pool0")}));
    // A failed read still hands over what it connected.
    std::vector<uint8_t> bytes = Block({{"ENV1", "Output", "Master", "Pan", 0}}, false);
    // A single byte behind the first record is too short for another one, so the read fails after
    // ENV1 has been connected.
    bytes.push_back(1);
    Util::ByteStream failing {std::move(bytes)};
    EXPECT_FALSE(rig.routing.ReadRouting(failing));
    rig.Chunk();
    live.clear();
    for (const auto& module : *rig.live)
        live.push_back(module->GetName());
    EXPECT_EQ(live, (std::vector<String> {String("ENV1"), String("Master")}));
}

} // namespace
