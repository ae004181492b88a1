/*
 * Checks the element's state blob in both directions: what it writes, what a read applies, and how
 * far a read gets when the bytes are wrong or end early. Synth wraps an element with its routing,
 * Fill moves its state away from the defaults, and Blob, Load and Read carry bytes out and in.
 * BlobWriter builds blobs field by field, so the layout is pinned down apart from the element's
 * own writer. The last two tests use the rig instead, because they need voices that sound while a
 * state is read.
 */
#include "vesk/synth/element/VeskElement.h"

#include "VeskElementRig.h"
#include "vesk/envelope/VeskEnvelope.h"
#include "vesk/plugin/instrument/WavetableTestSupport.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/synth/modulation/ModulationSources.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "dsp/element/Element.h"
#include "dsp/element/ReferenceElementHost.h"
#include "dsp/selection/Region.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ByteStream.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using DSP::Vesk::VeskElement;
using Bytes = std::vector<uint8_t>;

// Pool paths are handed over as shared pointers to constant strings, so a literal has to be
// wrapped first.
std::shared_ptr<const String> Text(const char* text)
{
    return std::make_shared<const String>(text);
}

// An element as the set configures it: version words, routing, and wavetables from
// a folder of the test's own.
struct Synth {
    // The callback keeps a reference to folder, so the folder must outlive the Synth. The
    // fixture's member does, as each Synth is local to a test body.
    explicit Synth(const ScratchFolder& folder)
        : element(std::make_shared<VeskElement>(&host, 44100.0f, 1, data,
                                                [&folder] { return String((folder.path.string() + "/").c_str()); }))
    {
        // These three words follow the magic in each blob this element writes.
        // BlobWriter::UpToMacroNames repeats them, and the two must agree wherever a test compares
        // bytes.
        element->SetVersionNumbers(2010, 363, 1);
        element->AttachModRouting(routing);
    }

    Bytes Blob()
    {
        // The buffer must have exactly the announced size, since WriteExtraBytes leaves a buffer
        // of another length untouched. Nothing may change the state between the two calls.
        Bytes bytes(element->GetExtraBytesSize());
        element->WriteExtraBytes(bytes.data(), uint32_t(bytes.size()));
        return bytes;
    }
    // Takes the route of a host chunk and drops the outcome; tests that need to know whether the
    // read succeeded use Read.
    void Load(const Bytes& bytes) { element->ReadExtraBytes(bytes.data(), uint32_t(bytes.size())); }
    bool Read(const Bytes& bytes)
    {
        Util::ByteStream stream(bytes.data(), bytes.size());
        return element->ReadState(stream);
    }

    // The order matters: the initializer of element already uses host and data, so both must be
    // declared before it. The constructor body uses routing, which exists by then.
    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::SynthData> data = std::make_shared<DSP::Vesk::SynthData>();
    std::shared_ptr<VeskElement> element;
    std::shared_ptr<DSP::Vesk::ModRoutingController> routing = std::make_shared<DSP::Vesk::ModRoutingController>();
};

// Little-endian fields as the blob lays them out.
struct BlobWriter {
    // The byte order has to be set before the first field is written.
    BlobWriter() { stream.SetByteOrder(Util::DataStream::LittleEndian); }
    // The comma operator writes the field first and then yields the writer, which is what lets the
    // calls be chained.
    BlobWriter& U32(uint32_t v) { return stream << v, *this; }
    BlobWriter& U64(uint64_t v) { return stream << v, *this; }
    BlobWriter& Bool(bool v) { return stream << v, *this; }
    // A string is stored as a four-byte length and its characters, so an empty one takes 4 bytes
    // and "/a.wav" takes 10.
    BlobWriter& Str(const char* text) { return stream.WriteString(String(text)), *this; }
    BlobWriter& Raw(const Bytes& bytes) { return stream.WriteBytes(bytes), *this; }
    // Magic, versions, four pools without paths, wavetable and macro names.
    BlobWriter& UpToMacroNames(const char* wavetable = "Analog/Sines.wavetable", const char* macro = "Macro")
    {
        U32(VeskElement::kStateMagic).U32(2010).U32(363).U32(1);
        // Each pool is a path, a flag for a stored selection, and the loop's start and end frames.
        // Without a path that makes 4 + 1 + 8 + 8 = 21 bytes, or 84 for the four pools.
        for (int p = 0; p < 4; ++p)
            Str("").Bool(false).U64(0).U64(0);
        for (int i = 0; i < 5; ++i)
            Str(wavetable);
        for (int m = 0; m < 8; ++m)
            Str(macro);
        // Three flags come next in a complete blob. The second announces a preset reference and
        // the third the UI state entries; the routing block ends the blob.
        return *this;
    }
    BlobWriter& DefaultRouting()
    {
        // This is the route a new routing controller starts with, ENV4 into slot 2 of the master
        // gain. One word stands before the route and another ends the block.
        U32(0xDEADFEEDu).Str("ENV4").Str("Output").Str("Master").Str("Gain").U32(2);
        return U32(0xDEADBABEu);
    }
    // Returns a copy, so a writer can be read out and still be extended.
    Bytes Done() const { return stream.GetBytes(); }
    Util::ByteStream stream;
};

class VeskElementStateTest : public ::testing::Test {
protected:
    VeskElementStateTest()
    {
        // Good.wavetable is the one table that exists in the folder. Another name, such as
        // Gone.wavetable, can be set but counts as missing.
        folder.Put("Good.wavetable", WavetableTest::FileBytes(Instrument::Wavetable::kMagic, 4, {0, 1, 0, -1}));
    }

    // Everything the blob carries, away from its defaults.
    void Fill(Synth& s)
    {
        auto& e = *s.element;
        e.SetPoolFilePath(0, Text("/samples/kick.wav"));
        e.SetPoolSelection(0, std::make_shared<const DSP::Region>(0.0, 100.0, 0.0, 1000.0, 0.5f));
        e.SetPoolLoopStartFrame(0, 10);
        // Needs more than 32 bits: if the frame were cut to 32 bits anywhere on the way, it would
        // come back as 0.
        e.SetPoolLoopEndFrame(0, uint64_t(1) << 40);
        e.SetPoolFilePath(2, Text("/samples/pad.wav"));
        // Pool 3 has a loop end but no path, so the loop frames are seen to be stored without a
        // file.
        e.SetPoolLoopEndFrame(3, 99);
        e.SetLFOWavetable(String("Good.wavetable"), 1);
        e.SetLFOWavetable(String("Gone.wavetable"), 3);
        e.SetMacroName(6, String("Wobble"));
        e.SetPresetModified(true);
        e.SetPresetReference(String("Bank"), String("Lead"));
        // The keys are inserted out of order, and key 5 below holds no bytes. An empty entry is
        // left out of the blob, so two of the three come back.
        e.GetUIStateStore()[9] = {1, 2, 3};
        e.GetUIStateStore()[2] = {7};
        e.GetUIStateStore()[5] = {};
        // One route is added and the default one removed, so a read has to do both: create what is
        // stored and drop what is not.
        s.routing->Connect(String("LFO0"), String("Output"), String("Filter"), String("Cutoff"), 1);
        s.routing->Disconnect(String("Master"), String("Gain"), 2);
    }

    ScratchFolder folder {"vesk-state"};
};

TEST_F(VeskElementStateTest, BlobReadIntoAFreshElementWritesTheSameBytes)
{
    Synth first(folder);
    Fill(first);
    const Bytes blob = first.Blob();
    ASSERT_GE(blob.size(), 16u);
    // The numbers are stored low byte first: 2010 is 0x07DA and appears as DA 07 00 00, and 363 is
    // 0x016B and appears as 6B 01 00 00.
    EXPECT_EQ(Bytes(blob.begin(), blob.begin() + 16),
              (Bytes {0xDE, 0xCF, 0x0D, 0xD0, 0xDA, 0x07, 0, 0, 0x6B, 0x01, 0, 0, 1, 0, 0, 0}));

    Synth second(folder);
    second.Load(blob);
    // Comparing a second write covers all stored fields at once; the checks below show that the
    // values really arrived in the element.
    EXPECT_EQ(second.Blob(), blob);
    auto& e = *second.element;
    EXPECT_EQ(*e.GetPoolFilePath(0), String("/samples/kick.wav"));
    ASSERT_NE(e.GetPoolSelection(0), nullptr);
    EXPECT_EQ(*e.GetPoolSelection(0), DSP::Region(0.0, 100.0, 0.0, 1000.0, 0.5f));
    EXPECT_EQ(e.GetPoolLoopEndFrame(0), uint64_t(1) << 40);
    // The name of a table that cannot be found is kept, so saving again does not lose it.
    EXPECT_EQ(e.GetLFOWavetableName(3), String("Gone.wavetable"));
    EXPECT_TRUE(e.IsLFOWavetableMissing(3));
    EXPECT_FALSE(e.IsLFOWavetableMissing(1));
    EXPECT_EQ(e.GetMacroName(6), String("Wobble"));
    EXPECT_TRUE(e.IsPresetModified());
    EXPECT_EQ(e.GetPresetReferenceSecond().ValueOr(String()), String("Lead"));
    EXPECT_EQ(e.GetUIStateStore().size(), 2u);
    EXPECT_TRUE(second.routing->IsTargetSlotUsed(String("Filter"), String("Cutoff"), 1));
    EXPECT_FALSE(second.routing->IsTargetSlotUsed(String("Master"), String("Gain"), 2));
    // No load mode was set on this element, and the read leaves the mode as it was.
    EXPECT_EQ(e.GetLoadMode(), std::make_pair(VeskElement::kLoadPreset, false));
}

TEST_F(VeskElementStateTest, PoolsWithSampleFilesComeBackWithTheirSamples)
{
    FileTestSupport::ScratchFolder samples;
    std::vector<float> ramp(4410);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / float(ramp.size());
    Synth first(folder);
    const auto selection = std::make_shared<const DSP::Region>(0.0, 0.05, 0.0, 20000.0, 0.0f);
    // Pools 1 and 2 stay empty, which shows that a sample goes back to its own pool and does not
    // move up to the next free one.
    for (uint32_t pool : {0u, 3u}) {
        const std::string name = "pool" + std::to_string(pool) + ".wav";
        const auto clip = SampleTest::MakeClip(samples, {ramp}, 44100, name);
        ASSERT_NE(clip, nullptr);
        auto& e = *first.element;
        e.SetPoolClip(pool, clip);
        // The path must name the file the clip was written to, because it is all the second
        // element has to find the audio again.
        e.SetPoolFilePath(pool, std::make_shared<const String>(samples.Str(name)));
        e.SetPoolLoopStartFrame(pool, 100);
        e.SetPoolLoopEndFrame(pool, 4000);
        e.SetPoolSelection(pool, pool == 0 ? selection : nullptr);
        // The selection has to be set before this line, which reads it back from the element to
        // build the sample. Pool 3 passes null.
        e.SetPoolSample(pool, e.MakePoolSample(pool, clip, e.GetPoolSelection(pool)));
    }
    const Bytes blob = first.Blob();

    Synth second(folder);
    second.Load(blob);
    EXPECT_EQ(second.Blob(), blob);
    for (uint32_t pool : {0u, 3u}) {
        // The samples are already there when Load returns; there is nothing to wait for.
        const auto sample = second.element->GetPoolSample(pool);
        ASSERT_NE(sample, nullptr) << pool;
        EXPECT_TRUE(sample->IsBuilt()) << pool;
        EXPECT_NE(second.element->GetPoolClip(pool), nullptr) << pool;
        EXPECT_EQ(second.element->GetPoolLoopEndFrame(pool), 4000u) << pool;
    }
    ASSERT_NE(second.element->GetPoolSelection(0), nullptr);
    EXPECT_EQ(*second.element->GetPoolSelection(0), *selection);
    EXPECT_EQ(second.element->GetPoolSelection(3), nullptr);
    EXPECT_EQ(second.element->GetPoolSample(1), nullptr);
}

TEST_F(VeskElementStateTest, WholeElementStateRoundTrips)
{
    Synth first(folder);
    Fill(first);
    first.element->SetParamValue(1, String("Master_Pan"), DSP::ElementParamValue(0.25f));
    // What the master gain handler keeps in its slot at 0 dB, and a read recomputes.
    first.element->SetParamValue(1, String("Master_Gain_Target2_Amount"),
                                 DSP::ElementParamValue(-1.0f / VeskElement::DecibelsToFactor(6.0f)));
    Bytes state(DSP::Element::GetStateSize(*first.element));
    ASSERT_TRUE(DSP::Element::SaveState(*first.element, state.data(), uint32_t(state.size())));

    Synth second(folder);
    ASSERT_TRUE(DSP::Element::LoadState(*second.element, state.data(), uint32_t(state.size())));
    Bytes again(DSP::Element::GetStateSize(*second.element));
    ASSERT_TRUE(DSP::Element::SaveState(*second.element, again.data(), uint32_t(again.size())));
    // The bytes match because the first element already held -1 / 1.9953, about -0.5012, in the
    // gain slot. The second one computes that same value during its read, so any other starting
    // value would show up as a difference.
    EXPECT_EQ(again, state);
}

TEST_F(VeskElementStateTest, PoolWithoutPathNeverStoresItsSelection)
{
    Synth s(folder);
    // Two ways to have nothing to store: pool 1 has a selection but no path, and pool 2 has a path
    // but a default-constructed region.
    s.element->SetPoolSelection(1, std::make_shared<const DSP::Region>(0.0, 10.0, 0.0, 10.0, 0.0f));
    s.element->SetPoolSelection(2, std::make_shared<const DSP::Region>());
    s.element->SetPoolFilePath(2, Text("/a.wav"));
    for (uint32_t pool : {1u, 2u}) {
        Util::ByteStream stream;
        ASSERT_TRUE(s.element->WritePoolState(stream, pool, false));
        const Bytes& bytes = stream.GetBytes();
        // The flag follows the path, so it sits at 4 after an empty string and at 4 + 6 = 10 after
        // "/a.wav". Behind it come two eight-byte loop frames, giving 21 and 27 bytes in all.
        const std::size_t flagAt = pool == 1 ? 4 : 10;
        ASSERT_GT(bytes.size(), flagAt) << pool;
        EXPECT_EQ(bytes[flagAt], 0) << pool;
        EXPECT_EQ(bytes.size(), flagAt + 1 + 16) << pool;
    }
    Util::ByteStream shortForm;
    ASSERT_TRUE(s.element->WritePoolState(shortForm, 2, true));
    // The short form holds the path alone: 4 + 6 bytes, with no flag and no loop frames.
    EXPECT_EQ(shortForm.GetBytes().size(), 10u);
}

TEST_F(VeskElementStateTest, DefaultBlobIsAFreshElementsAndCopiesOnlyAtItsSize)
{
    Synth s(folder);
    // The element is filled on purpose: the cached blob must describe a fresh element whatever
    // this one currently holds.
    Fill(s);
    BlobWriter expected;
    expected.UpToMacroNames().Bool(false).Bool(false).Bool(false).DefaultRouting();
    const uint32_t size = s.element->GetCachedExtraBytesSize();
    ASSERT_EQ(size, expected.Done().size());
    // The 0xEE filling shows up any write. One byte too few must leave the whole buffer alone, not
    // fill part of it.
    Bytes cached(size, 0xEE);
    s.element->WriteCachedExtraBytes(cached.data(), size - 1);
    EXPECT_EQ(cached, Bytes(size, 0xEE));
    s.element->WriteCachedExtraBytes(cached.data(), size);
    EXPECT_EQ(cached, expected.Done());

    Bytes full(s.element->GetExtraBytesSize() + 1, 0xEE);
    s.element->WriteExtraBytes(full.data(), uint32_t(full.size()));
    EXPECT_EQ(full, Bytes(full.size(), 0xEE));
}

TEST_F(VeskElementStateTest, WrongMagicChangesNothing)
{
    Synth s(folder);
    Fill(s);
    const Bytes before = s.Blob();
    Bytes other = before;
    // Changes the lowest byte of the magic, from DE to DF, and keeps the rest of the blob valid,
    // so the magic alone decides the refusal.
    other[0] = 0xDF;
    EXPECT_FALSE(s.Read(other));
    EXPECT_EQ(s.Blob(), before);
}

TEST_F(VeskElementStateTest, BlobEndingAfterTheMacroNames)
{
    const Bytes cut = BlobWriter().UpToMacroNames("Good.wavetable", "M").Done();
    struct Case {
        uint32_t mode;
        bool referenceKept;
    };
    for (const Case c : {Case {VeskElement::kLoadPreset, false}, Case {VeskElement::kLoadOwnState, false},
                         Case {VeskElement::kLoadKeepReference, true}}) {
        Synth s(folder);
        Fill(s);
        s.element->SetLoadMode(c.mode, true);
        // The routing block is missing too: the read then fails, after the rest applied.
        EXPECT_FALSE(s.Read(cut)) << c.mode;
        // Fill had set the modified mark, a reference and UI state. Flags that are absent from the
        // blob count as false, so the old values are cleared and do not linger; just
        // kLoadKeepReference spares the reference.
        EXPECT_FALSE(s.element->IsPresetModified());
        EXPECT_EQ(s.element->GetPresetReferenceFirst().IsValid(), c.referenceKept) << c.mode;
        EXPECT_TRUE(s.element->GetUIStateStore().empty());
        // Names read before the end of the blob stay applied: a failed read is not rolled back.
        EXPECT_EQ(s.element->GetMacroName(7), String("M"));
        EXPECT_EQ(s.element->GetLFOWavetableName(0), String("Good.wavetable"));
    }
}

TEST_F(VeskElementStateTest, StoredReferenceIsRestoredOnlyForTheElementsOwnState)
{
    // The blob stops before the routing block, so reading it does not fully succeed. The test goes
    // through Load, which ignores that, and looks at the reference alone.
    const Bytes blob =
        BlobWriter().UpToMacroNames().Bool(false).Bool(true).Str("Bank").Str("Stored").Bool(false).Done();
    struct Case {
        const char* what;
        bool callerLoads;
        uint32_t mode;
        // Null means that no reference may be left after the read.
        const char* reference;
    };
    const Case cases[] = {
        {"preset", true, VeskElement::kLoadPreset, nullptr},
        {"undo snapshot", true, VeskElement::kLoadOwnState, "Stored"},
        {"keeping the reference", true, VeskElement::kLoadKeepReference, "Current"},
        // A bare host chunk counts as the element's own state.
        {"no load under way", false, VeskElement::kLoadPreset, "Stored"},
    };
    for (const Case& c : cases) {
        Synth s(folder);
        s.element->SetPresetReference(String("Bank"), String("Current"));
        s.element->SetLoadMode(c.mode, c.callerLoads);
        s.Load(blob);
        // A read does not reset the mode, so a caller that sets one has to put it back itself.
        EXPECT_EQ(s.element->GetLoadMode(), std::make_pair(c.mode, c.callerLoads)) << c.what;
        if (c.reference == nullptr)
            EXPECT_FALSE(s.element->GetPresetReferenceSecond().IsValid()) << c.what;
        else
            EXPECT_EQ(s.element->GetPresetReferenceSecond().ValueOr(String()), String(c.reference)) << c.what;
    }
}

TEST_F(VeskElementStateTest, UIStateSectionFailures)
{
    struct Case {
        const char* what;
        Bytes section; // after the present flag
        const char* message;
    };
    // Spells out a little-endian word, for instance 1 as {1, 0, 0, 0}.
    auto u32 = [](uint32_t v) { return Bytes {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // Each section breaks off or contradicts itself at a different field. The zero count is an
    // error because an empty store is written as a false present flag, with no count at all. The
    // huge entry claims almost 4 GiB but brings 3 bytes, and must fail for lack of bytes.
    const Case cases[] = {
        {"no count", {1, 0}, "Ran out of bytes"},
        {"zero entries", u32(0), "Found map size of 0 for serialized UI state"},
        {"no key", join({u32(1), {1}}), "Ran out of bytes"},
        {"no size", join({u32(1), u32(4), {1, 2}}), "Ran out of bytes"},
        {"empty entry", join({u32(1), u32(4), u32(0)}), "Error reading UI state vector size"},
        {"huge entry", join({u32(1), u32(4), u32(0xFFFFFFF0u), {1, 2, 3}}), "Ran out of bytes"},
        {"second entry missing", join({u32(2), u32(4), u32(1), {9}}), "Ran out of bytes"},
    };
    for (const Case& c : cases) {
        Util::ByteStream stream(c.section.data(), c.section.size());
        // ReadUIStateEntries is called here without the element around it, so the test has to set
        // the byte order itself.
        stream.SetByteOrder(Util::DataStream::LittleEndian);
        VeskElement::UIStateStore store;
        try {
            VeskElement::ReadUIStateEntries(stream, store);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const Util::Exception::DataStreamIO& e) {
            EXPECT_EQ(e.Message(), String(c.message)) << c.what;
        }
        // Embedded in a whole blob, the same section must make ReadState return false; the
        // exception does not get out to the caller.
        Synth s(folder);
        BlobWriter blob;
        blob.UpToMacroNames().Bool(false).Bool(false).Bool(true).Raw(c.section);
        EXPECT_FALSE(s.Read(blob.Done())) << c.what;
    }
}

TEST_F(VeskElementStateTest, RepeatedUIStateKeyKeepsTheLaterBytes)
{
    Synth s(folder);
    // Two entries share key 3, first with {1} and then with {4, 5}. The later bytes replace the
    // earlier ones and are not appended to them.
    const Bytes blob = BlobWriter()
                           .UpToMacroNames()
                           .Bool(false)
                           .Bool(false)
                           .Bool(true)
                           .U32(2)
                           .U32(3)
                           .U32(1)
                           .Raw({1})
                           .U32(3)
                           .U32(2)
                           .Raw({4, 5})
                           .DefaultRouting()
                           .Done();
    ASSERT_TRUE(s.Read(blob));
    EXPECT_EQ(s.element->GetUIStateStore(), (VeskElement::UIStateStore {{3, {4, 5}}}));
}

TEST_F(VeskElementStateTest, FailedPoolStopsTheRead)
{
    Synth s(folder);
    BlobWriter blob;
    // The version words differ from those the element was given, and pool 0 is read all the same.
    blob.U32(VeskElement::kStateMagic).U32(1).U32(2).U32(3);
    // Pool 0 is complete, so its path and its loop end of 6 are expected to stay although the read
    // fails later.
    blob.Str("/first.wav").Bool(false).U64(5).U64(6);
    // Pool 1's loop end is cut short.
    blob.Str("/second.wav").Bool(false).U64(7).U32(0);
    int settingsSignals = 0;
    // The connection is declared after the counter it refers to, so it is cut before the counter
    // goes away.
    boost::signals2::scoped_connection c = s.element->GetTimeStretchSettingsChangedSignal().connect(
        [&] { ++settingsSignals; });
    EXPECT_FALSE(s.Read(blob.Done()));
    EXPECT_EQ(settingsSignals, 0);
    EXPECT_EQ(*s.element->GetPoolFilePath(0), String("/first.wav"));
    EXPECT_EQ(s.element->GetPoolLoopEndFrame(0), 6u);
    // The wavetable names come after the pools in the blob; the read never got there, and the
    // default name stands.
    EXPECT_EQ(s.element->GetLFOWavetableName(0), String("Analog/Sines.wavetable"));
}

TEST_F(VeskElementStateTest, ReadingRecomputesTheMasterGainSlotOnTheUISide)
{
    Synth s(folder);
    s.element->SetParamValue(0, String("Master_Gain"), DSP::ElementParamValue(0.0f));
    ASSERT_TRUE(s.Read(BlobWriter().UpToMacroNames().Bool(false).Bool(false).Bool(false).DefaultRouting().Done()));
    const float slot = std::get<float>(s.element->GetParamValue(1, String("Master_Gain_Target2_Amount")));
    // 0 dB is a factor of 1 and 6 dB is 10^(6/20) = 1.99526231, so the slot holds about -0.5012.
    EXPECT_NEAR(slot, -1.0f / 1.99526231f, 1e-5f);
}

// A host chunk sets the parameters before the element reads its blob: when the blob is
// refused the slot still follows the gain, or the state would save as one that restores
// as another.
TEST_F(VeskElementStateTest, ARefusedBlobStillLeavesTheMasterGainSlotFollowingTheGain)
{
    Synth s(folder);
    s.element->SetParamValue(1, String("Master_Gain"), DSP::ElementParamValue(-100.0f));
    // Starts the slot at a value that does not belong to a gain of -100 dB, so the recomputation
    // can be seen.
    s.element->SetParamValue(1, String("Master_Gain_Target2_Amount"), DSP::ElementParamValue(-1.0f));
    Bytes refused = s.Blob();
    refused[0] = 0xDF;
    s.Load(refused);
    const float slot = std::get<float>(s.element->GetParamValue(1, String("Master_Gain_Target2_Amount")));
    // -100 dB is 10^(-100/20) = 1e-5; divided by 1.99526231 that is about 5.01e-6, which is why
    // the tolerance has to be this small.
    EXPECT_NEAR(slot, -1e-5f / 1.99526231f, 1e-9f);
}

TEST(VeskElementStateReadTest, EnvelopesLeftWithoutDestinationRestartInSoundingVoices)
{
    VeskElementRig::Rig rig;
    auto routing = std::make_shared<DSP::Vesk::ModRoutingController>();
    rig.element->AttachModRouting(routing);
    // Gives ENV0 a destination next to the default route of ENV4, so both envelopes run while the
    // note sounds. The blob read later takes this route away again.
    routing->Connect(String("ENV0"), String("Output"), String("Filter"), String("Cutoff"), 0);
    rig.element->OnUIServiced();
    rig.LoadPool(0);
    rig.Midi(0x90, 60, 127);
    for (int b = 0; b < 8; ++b)
        rig.Block();
    ASSERT_GT(rig.Active(), 0u);
    DSP::Vesk::VeskVoice* sounding = nullptr;
    for (DSP::Vesk::VeskVoice* voice : rig.element->GetVoices())
        if (voice->IsActive())
            sounding = voice;
    ASSERT_NE(sounding, nullptr);
    // The reference stays in use across the read: the voice is expected to keep its envelope
    // objects and just have them reset.
    const auto& envelopes = *sounding->GetModulationSources();
    ASSERT_FALSE(envelopes.GetEnvelope(0)->IsIdle());
    ASSERT_FALSE(envelopes.GetEnvelope(4)->IsIdle());

    // The default routing: only ENV4 keeps a destination.
    const Bytes blob = BlobWriter().UpToMacroNames().Bool(false).Bool(false).Bool(false).DefaultRouting().Done();
    // Read without applying the pools: the voice keeps its sample. The reset reaches
    // the voices with the next block.
    rig.element->SetLoadMode(VeskElement::kLoadKeepReference, true);
    Util::ByteStream stream(blob.data(), blob.size());
    ASSERT_TRUE(rig.element->ReadState(stream));
    rig.Block();
    EXPECT_TRUE(envelopes.GetEnvelope(0)->IsIdle());
    EXPECT_FALSE(envelopes.GetEnvelope(4)->IsIdle());
}

// A state read while a note sounds starts the note again under the new state; a voice in its
// release is left to end.
TEST(VeskElementStateReadTest, AReadRestartsTheSoundingVoicesButNotTheReleasingOnes)
{
    VeskElementRig::Rig rig;
    auto routing = std::make_shared<DSP::Vesk::ModRoutingController>();
    rig.element->AttachModRouting(routing);
    rig.LoadPool(0);
    rig.Midi(0x90, 60, 127);
    rig.Midi(0x90, 64, 127);
    for (int b = 0; b < 8; ++b)
        rig.Block();
    // The note-off needs a block of its own to reach the voice, which is then in its release when
    // the state is read.
    rig.Midi(0x80, 64, 0);
    rig.Block();
    const auto voiceOf = [&](uint8_t note) -> const DSP::Vesk::VeskVoice* {
        for (DSP::Vesk::VeskVoice* voice : rig.element->GetVoices())
            if (voice->IsActive() && voice->GetNote() == note)
                return voice;
        return nullptr;
    };
    const DSP::Vesk::VeskVoice* held = voiceOf(60);
    const DSP::Vesk::VeskVoice* released = voiceOf(64);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(released, nullptr);
    // Nine blocks of 32 frames have run by now, 288 frames, so the position must lie above 256.
    // That leaves a clear gap to the restarted position checked at the end.
    ASSERT_GT(held->GetModulationSources()->GetEnvelope(4)->GetEngine().GetNotePosition(), 8u * 32u);
    ASSERT_TRUE(released->IsReleasing());

    const Bytes blob = BlobWriter().UpToMacroNames().Bool(false).Bool(false).Bool(false).DefaultRouting().Done();
    rig.element->SetLoadMode(VeskElement::kLoadKeepReference, true);
    Util::ByteStream stream(blob.data(), blob.size());
    ASSERT_TRUE(rig.element->ReadState(stream));
    rig.Block();
    // One block has run since the read. A position of at most 32 means that the envelope began
    // again in that block, in the same voice object.
    EXPECT_LE(held->GetModulationSources()->GetEnvelope(4)->GetEngine().GetNotePosition(), 32u);
    EXPECT_FALSE(held->IsReleasing());
    EXPECT_TRUE(released->IsReleasing());
}

} // namespace
