/*
 * Exercises the remapper that lets numbered controllers drive element parameters, and the binary
 * block in which it stores its assignments. Assignments are edited on one side and reach
 * ApplyControllerValue once the world has delivered them, so tests call Deliver between an edit
 * and the values that rely on it. The store tests build expected or damaged blocks by hand with
 * Blob and compare them with what the remapper writes or accepts. The last one kills a writing
 * process and checks that the value left behind is complete.
 */
#include "vesk/synth/ParamRemapper.h"

#include "vesk/plugin/synth/RemapperFixture.h"

#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/io/ConfigFile.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace RemapperFixture;

// The stored form written by hand, little-endian.
class Blob {
public:
    // Writes the byte count as 32 bits and then the characters, without a terminator: "10" becomes
    // 02 00 00 00 31 30.
    Blob& Text(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // Shifting puts the low byte first whatever the byte order of the machine, so 3 becomes 03 00
    // 00 00.
    Blob& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Copies the bit pattern instead of converting the value, then stores it like an integer: 1.0
    // is 0x3F800000 and is written as 00 00 80 3F.
    Blob& F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    Blob& Byte(uint8_t b)
    {
        bytes_.push_back(b);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// The full key as it stands in a stored block, in front of the two bounds: "Gain" gives
// "dsp.Knobs.Gain".
std::string KeyText(const char* id)
{
    return std::string("dsp.Knobs.") + id;
}

// Each test gets a fresh World without a settings store, so no assignment carries over from one
// test to the next.
class ParamRemapperTest : public ::testing::Test {
protected:
    // Sends a value on the 0 to 127 scale and answers whether the controller reached a parameter.
    // It sees the last delivered assignments, not edits made since.
    bool Apply(uint32_t controller, float value)
    {
        return world.remapper.ApplyControllerValue(controller, 0.0f, 127.0f, value);
    }
    Knobs& K() { return *world.set.knobs; }

    World world;
};

// One controller value and what the parameter should then hold; id picks the parameter for the
// assignment and index reads it back.
struct MappingCase {
    const char* id;
    float value;
    uint32_t index;
    double expected;
};

TEST_F(ParamRemapperTest, ControllerValuesAreScaledAsTheParameterAsks)
{
    // Log 0..100 offsets by c = 10: the midpoint is the geometric mean of 10 and 110, less 10.
    const double logMid = std::sqrt(10.0 * 110.0) - 10.0;
    // The switch turns at half travel: 63/127 = 0.496 stays off and 64/127 = 0.504 is on. Gain
    // works on amplitude, with full travel giving a factor of 2, which is 6.0206 dB. Amplitude 0
    // has no finite decibel value, so the bottom ends at the minimum of -80. The log midpoint is
    // sqrt(1100) - 10, about 23.17.
    const MappingCase cases[] = {
        {"Linear", 0.0f, kLinear, 0.0},   {"Linear", 64.0f, kLinear, 64.0 / 127.0},
        {"Linear", 127.0f, kLinear, 1.0}, {"Mode", 0.0f, kMode, 0},
        {"Mode", 64.0f, kMode, 2}, // 1.512 rounds up
        {"Mode", 127.0f, kMode, 3},       {"Switch", 64.0f, kSwitch, 1},
        {"Switch", 63.0f, kSwitch, 0},    {"Gain", 0.0f, kGain, -80.0},
        {"Gain", 127.0f, kGain, 6.0206},  {"Gain", 63.5f, kGain, -6.0206}, // 2 x 0.5 x 0.5 = 0.5
        {"Log", 0.0f, kLog, 0.0},         {"Log", 63.5f, kLog, logMid},
        {"Log", 127.0f, kLog, 100.0},     {"Cubic", 0.0f, kCubic, -1.0},
        {"Cubic", 63.5f, kCubic, 0.125},                                           // cube roots -1 and 2 meet at 0.5
        {"Cubic", 127.0f, kCubic, 8.0},   {"BipolarLog", 63.5f, kBipolarLog, 0.0}, // a negative minimum keeps it linear
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.value));
        ASSERT_TRUE(world.remapper.AddMapping(String("1"), Key(c.id)));
        world.Deliver();
        ASSERT_TRUE(Apply(1, c.value));
        double got = 0;
        // The getter has to fit the kind of parameter; the result is widened to double so that one
        // comparison serves them all.
        if (c.index == kMode)
            got = K().GetEnumParamValue(0, c.index);
        else if (c.index == kSwitch)
            got = K().GetBoolParamValue(0, c.index);
        else
            got = K().GetFloatParamValue(0, c.index);
        EXPECT_NEAR(got, c.expected, 1e-4);
        // Source 1 would otherwise gather the parameters of all earlier cases, since one
        // controller can drive several.
        world.remapper.ClearMappings();
    }
}

TEST_F(ParamRemapperTest, AParameterFollowsOneControllerAndAControllerMany)
{
    ASSERT_TRUE(world.remapper.AddMapping(String("1"), Key("Linear")));
    // Assigning Linear again moves it from source 1 to source 2. With Mode added that makes two
    // assignments, not three.
    ASSERT_TRUE(world.remapper.AddMapping(String("2"), Key("Linear")));
    ASSERT_TRUE(world.remapper.AddMapping(String("2"), Key("Mode")));
    EXPECT_EQ(*world.remapper.FindAssignedSource(Key("Linear")), String("2"));
    EXPECT_EQ(world.remapper.GetMappings().size(), 2u);
    world.Deliver();

    EXPECT_FALSE(Apply(1, 127.0f)) << "the first controller was replaced";
    // The refused value leaves Linear where it was before any controller moved.
    EXPECT_EQ(K().GetFloatParamValue(0, kLinear), 0.5f);
    EXPECT_TRUE(Apply(2, 127.0f));
    EXPECT_EQ(K().GetFloatParamValue(0, kLinear), 1.0f);
    EXPECT_EQ(K().GetEnumParamValue(0, kMode), 3u);

    world.remapper.RemoveMapping(String("2"), Key("Mode"));
    EXPECT_FALSE(world.remapper.FindAssignedSource(Key("Mode")));
    world.Deliver();
    // Source 2 still drives Linear, so the call succeeds, while Mode keeps the 3 from before its
    // removal.
    EXPECT_TRUE(Apply(2, 0.0f));
    EXPECT_EQ(K().GetEnumParamValue(0, kMode), 3u);
    EXPECT_EQ(K().GetFloatParamValue(0, kLinear), 0.0f);
}

TEST_F(ParamRemapperTest, KeysThatLeadToNoParameterAssignNothing)
{
    // Counts change signals, because a refused key must neither alter the assignments nor announce
    // a change.
    int published = 0;
    world.remapper.GetChangedSignal().connect([&] { ++published; });
    // In turn an empty key, an unknown parameter, an unknown element and an unknown first part.
    for (const char* key : {"", "dsp.Knobs.Nothing", "dsp.Other.Linear", "elsewhere.Knobs.Linear"})
        EXPECT_FALSE(world.remapper.AddMapping(String("1"), String(key))) << key;
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(world.remapper.GetMappings().empty());
    world.Deliver();
    EXPECT_FALSE(Apply(1, 64.0f));
}

TEST_F(ParamRemapperTest, ProcessingSideOnlySeesDeliveredSnapshotsAndObeysTheEnabledFlag)
{
    ASSERT_TRUE(world.remapper.AddMapping(String("7"), Key("Linear")));
    EXPECT_FALSE(world.remapper.ApplyControllerValue(String("7"), 0.0f, 127.0f, 64.0f)) << "not yet delivered";
    world.Deliver();
    // The flag acts at once: no delivery lies between this call and the refused value.
    world.remapper.SetEnabled(false);
    EXPECT_FALSE(Apply(7, 127.0f));
    world.remapper.SetEnabled(true);
    EXPECT_TRUE(world.remapper.ApplyControllerValue(String("7"), 0.0f, 127.0f, 127.0f));
    // 128 is one past the last MIDI controller number and applies nothing.
    EXPECT_FALSE(Apply(128, 127.0f));
    // Equal input bounds give the minimum.
    EXPECT_TRUE(world.remapper.ApplyControllerValue(String("7"), 5.0f, 5.0f, 5.0f));
    // Linear stood at 1 from the call before, so 0 shows that the minimum was really written. A
    // plain division by the width of the input range would be 0/0 here.
    EXPECT_EQ(K().GetFloatParamValue(0, kLinear), 0.0f);
}

TEST_F(ParamRemapperTest, NamesFollowTheAssignments)
{
    // The internal names count from 0 and the shown ones from 1, so 0 reads as "1" and 3 as "4".
    EXPECT_EQ(world.remapper.GetNameTable().at(String("QUAD_INTERNAL_NAME_0")), String("1"));
    EXPECT_EQ(world.remapper.GetNameTable().at(String("QUAD_INTERNAL_NAME_3")), String("4"));
    world.remapper.AddMapping(String("3"), Key("Gain"));
    // An assignment adds an entry under the parameter's own key, and it can be looked up without a
    // delivery.
    EXPECT_EQ(world.remapper.GetNameTable().at(Key("Gain")), String("Gain"));
}

// The stored value in the settings store, through a hive of this test's own.
class ParamRemapperStoreTest : public ::testing::Test, protected TestHive::Private {
protected:
    // Starts each test from a value of zero length, so nothing stored by an earlier test can be
    // loaded.
    ParamRemapperStoreTest() { store.SetBinary(String("MIDI Param Remapper"), std::vector<uint8_t> {}); }

    // Reads the store anew on each call. Tests can thus see a write as soon as it is made,
    // including those of the forked child.
    std::vector<uint8_t> Stored() const
    {
        std::vector<uint8_t> bytes;
        store.GetBinary(String("MIDI Param Remapper"), bytes);
        return bytes;
    }

    // The hive is a base class, so it is set up before this member opens its key and outlives it
    // on the way down.
    Util::ConfigFile store {String("SOFTWARE/Tolvane/ParamRemapperTest")};
};

TEST_F(ParamRemapperStoreTest, AssignmentsAreStoredInSourceTextOrderWithTheirRanges)
{
    World world(&store);
    world.remapper.LoadFromSettings();
    EXPECT_EQ(Stored(), Blob().Text("ParamRemap Start").Text("ParamRemap Stop").Bytes())
        << "an empty store gets a block";

    world.remapper.AddMapping(String("2"), Key("Mode"));
    world.remapper.AddMapping(String("10"), Key("Linear"));
    world.remapper.AddMapping(String("10"), Key("Switch"));
    // Sources sort as text, which puts "10" before "2" although it was added later. Each source is
    // followed by its number of parameters, and each parameter by its key and two bounds. The
    // width of a bound depends on the kind: four bytes for a float or an enumeration, one for a
    // switch.
    const std::vector<uint8_t> expected = Blob()
                                              .Text("ParamRemap Start")
                                              .Text("10")
                                              .U32(2)
                                              .Text(KeyText("Linear"))
                                              .F32(0.0f)
                                              .F32(1.0f)
                                              .Text(KeyText("Switch"))
                                              .Byte(0)
                                              .Byte(1)
                                              .Text("2")
                                              .U32(1)
                                              .Text(KeyText("Mode"))
                                              .U32(0)
                                              .U32(3)
                                              .Text("ParamRemap Stop")
                                              .Bytes();
    EXPECT_EQ(Stored(), expected);

    // A second World on the same store knows nothing but the stored bytes, so equal output proves
    // that the round trip loses nothing.
    World reloaded(&store);
    reloaded.remapper.LoadFromSettings();
    Util::ByteStream again;
    // The stored form is little-endian; the stream must be set to that before writing for the
    // bytes to compare equal.
    again.SetByteOrder(Util::DataStream::LittleEndian);
    reloaded.remapper.WriteMappings(again);
    EXPECT_EQ(again.GetBytes(), expected);
    EXPECT_EQ(*reloaded.remapper.FindAssignedSource(Key("Mode")), String("2"));

    // Clearing writes the empty block at once, with no separate save.
    reloaded.remapper.ClearMappings();
    EXPECT_EQ(Stored(), Blob().Text("ParamRemap Start").Text("ParamRemap Stop").Bytes());
}

TEST_F(ParamRemapperStoreTest, StoredRangesReplaceTheParameters)
{
    // Both ranges are narrower than the parameters' own: Linear runs from 0.25 to 0.5 instead of 0
    // to 1, Mode from 1 to 2 instead of 0 to 3. Full travel therefore gives 0.5 and 2, and zero
    // gives 0.25 and 1.
    store.SetBinary(String("MIDI Param Remapper"), Blob()
                                                       .Text("ParamRemap Start")
                                                       .Text("5")
                                                       .U32(2)
                                                       .Text(KeyText("Linear"))
                                                       .F32(0.25f)
                                                       .F32(0.5f)
                                                       .Text(KeyText("Mode"))
                                                       .U32(1)
                                                       .U32(2)
                                                       .Text("ParamRemap Stop")
                                                       .Bytes());
    World world(&store);
    world.remapper.LoadFromSettings();
    // Loaded assignments need a delivery too before controller values can use them.
    world.Deliver();
    ASSERT_TRUE(world.remapper.ApplyControllerValue(5u, 0.0f, 127.0f, 127.0f));
    EXPECT_EQ(world.set.knobs->GetFloatParamValue(0, kLinear), 0.5f);
    EXPECT_EQ(world.set.knobs->GetEnumParamValue(0, kMode), 2u);
    world.remapper.ApplyControllerValue(5u, 0.0f, 127.0f, 0.0f);
    EXPECT_EQ(world.set.knobs->GetFloatParamValue(0, kLinear), 0.25f);
    EXPECT_EQ(world.set.knobs->GetEnumParamValue(0, kMode), 1u);
}

TEST_F(ParamRemapperStoreTest, ReadingStopsAtAKeyThatNoLongerResolvesAndKeepsTheEarlierOnes)
{
    // The vanished parameter's bounds have no known width: what follows is not read.
    const std::vector<uint8_t> stored = Blob()
                                            .Text("ParamRemap Start")
                                            .Text("1")
                                            .U32(1)
                                            .Text(KeyText("Gain"))
                                            .F32(-80.0f)
                                            .F32(12.0f)
                                            .Text("3")
                                            .U32(2)
                                            .Text(KeyText("Gone"))
                                            .Byte(0)
                                            .Byte(1)
                                            .Text(KeyText("Linear"))
                                            .F32(0.0f)
                                            .F32(1.0f)
                                            .Text("4")
                                            .U32(1)
                                            .Text(KeyText("Mode"))
                                            .U32(0)
                                            .U32(3)
                                            .Text("ParamRemap Stop")
                                            .Bytes();
    store.SetBinary(String("MIDI Param Remapper"), stored);
    World world(&store);
    world.remapper.LoadFromSettings();
    ASSERT_EQ(world.remapper.GetMappings().size(), 1u);
    EXPECT_EQ(world.remapper.GetMappings().begin()->second.key, Key("Gain"));
    EXPECT_EQ(Stored(), stored) << "loading does not rewrite the store";
}

TEST_F(ParamRemapperStoreTest, DamagedBlocksLoadWhatCameBeforeTheDamage)
{
    // The number kept counts assignments whose key and both bounds were read before the damage. In
    // the cut range Linear is whole while Mode lacks its upper bound, so one stays. 0xFFFFFFFF is
    // -1 as a signed count, and 0xFFFFFFF0 announces a text of almost 4 GiB that the block cannot
    // hold. A missing stop marker does not undo what was already read.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t kept;
    } cases[] = {
        {"another start",
         Blob().Text("ParamRemap Begin").Text("1").U32(1).Text(KeyText("Linear")).F32(0).F32(1).Bytes(), 0},
        {"cut in a range",
         Blob()
             .Text("ParamRemap Start")
             .Text("1")
             .U32(2)
             .Text(KeyText("Linear"))
             .F32(0)
             .F32(1)
             .Text(KeyText("Mode"))
             .U32(0)
             .Bytes(),
         1},
        {"a count beyond the bytes", Blob().Text("ParamRemap Start").Text("1").U32(0x7FFFFFFF).Bytes(), 0},
        {"a negative count", Blob().Text("ParamRemap Start").Text("1").U32(0xFFFFFFFF).Bytes(), 0},
        {"no stop", Blob().Text("ParamRemap Start").Text("1").U32(1).Text(KeyText("Linear")).F32(0).F32(1).Bytes(), 1},
        {"a huge text", Blob().Text("ParamRemap Start").U32(0xFFFFFFF0).Bytes(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.SetBinary(String("MIDI Param Remapper"), c.bytes);
        // A new World for each case, so the count cannot include assignments from the case before.
        World world(&store);
        world.remapper.LoadFromSettings();
        EXPECT_EQ(world.remapper.GetMappings().size(), c.kept);
    }
}

TEST_F(ParamRemapperStoreTest, AKilledWriterLeavesAValueThatLoadsWhole)
{
    World parent(&store);
    parent.remapper.LoadFromSettings();
    parent.remapper.AddMapping(String("1"), Key("Linear"));
    // The stored block holds just Linear here. The child's first write adds Mode and makes it
    // longer, and Linear stays assigned throughout, so a different size means that the child has
    // written.
    const size_t before = Stored().size();

    // The child works on its own copy of the World but writes to the same store. Its loop has no
    // exit, so it never runs the checks below.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Keeps reassigning until killed: every write replaces the whole value.
        for (uint32_t n = 0;; ++n) {
            // Even rounds move Mode and odd rounds move Gain, over sources 0 to 99, so the block
            // keeps changing.
            parent.remapper.AddMapping(String::NumberUnsigned(n % 100), Key(n % 2 ? "Gain" : "Mode"));
            parent.remapper.ServicePipe();
        }
    }
    // Wait (generously) until the child has written at least once.
    for (int i = 0; i < 60000 && Stored().size() == before; ++i)
        ::usleep(1000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the child was ended by a signal, and so was still in its loop.
    ASSERT_TRUE(WIFSIGNALED(status));

    World reader(&store);
    // Reads the block directly instead of through LoadFromSettings, because ReadMappings answers
    // whether it got through the whole of it.
    Util::ByteStream stream(Stored());
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    EXPECT_TRUE(reader.remapper.ReadMappings(stream)) << "the stored block is whole";
    EXPECT_FALSE(reader.remapper.GetMappings().empty());
}

} // namespace
