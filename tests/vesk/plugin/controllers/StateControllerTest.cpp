/*
 * Captures the state of the whole element set into one byte buffer, reads it back, and checks both
 * the exact layout and what a refused, cut or overlong buffer leaves behind. A snapshot is an
 * 8-byte header, then a 4-byte size and that many state bytes per element, then a 6-byte trailer
 * with the snapshot marker and the preset's modified flag. Elements can be applied before a fault
 * further on is found, so a false result after a good header doesn't mean that nothing changed.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/StateController.h"

#include "dsp/element/Element.h"

#include "kvbase/util/params/FloatParam.h"

#include <cstring>

namespace {

class StateControllerTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        state = Controller().GetStateController().get();
        ASSERT_NE(state, nullptr);
    }
    // EXPECT is used because the ASSERT macros need a void function; a failed capture is reported
    // and whatever is in the buffer is returned.
    std::vector<uint8_t> Capture(uint16_t flag = 0)
    {
        std::vector<uint8_t> buffer;
        EXPECT_TRUE(state->CaptureState(buffer, flag));
        return buffer;
    }
    Controller::FloatParam& Gain() { return *Element().GetFloatController(String("Master_Gain")); }

    UI::StateController* state = nullptr;
};

// Copies the bytes because the offset need not be aligned for a 32-bit read. There is no bounds
// check, so the caller must know that four bytes follow.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST_F(StateControllerTest, ASnapshotHoldsEveryElementInMapOrderThenTheTrailer)
{
    Controller().GetPresetController()->SetSnapshotMarker(-7);
    Controller().SetPresetModified(true);
    const std::vector<uint8_t> snapshot = Capture();
    ASSERT_EQ(snapshot.size(), state->GetSnapshotSize());
    EXPECT_EQ(std::vector<uint8_t>(snapshot.begin(), snapshot.begin() + 8),
              (std::vector<uint8_t> {0x39, 0x12, 0x38, 0x02, 0x01, 0x00, 0x00, 0x00}));

    size_t at = 8;
    std::vector<std::string> names;
    // Walks the buffer alongside the set. The size is checked with ASSERT since each later offset
    // is built from it.
    for (const auto& [name, element] : set->GetElements()) {
        names.push_back(name.CStr());
        const uint32_t n = U32(snapshot, at);
        ASSERT_EQ(n, DSP::Element::GetStateSize(*element)) << name.CStr();
        std::vector<uint8_t> own(n);
        ASSERT_TRUE(DSP::Element::SaveState(*element, own.data(), n));
        EXPECT_TRUE(std::equal(own.begin(), own.end(), snapshot.begin() + at + 4)) << name.CStr();
        at += 4 + n;
    }
    EXPECT_EQ(names.back(), "ZZZ_REF_HOLDER") << "the reference holder too, last by name";
    ASSERT_EQ(snapshot.size(), at + 6);
    // The trailer is a byte that is 1 with a marker set, the marker in four bytes, and the
    // modified flag.
    EXPECT_EQ(snapshot[at], 1);
    EXPECT_EQ(int32_t(U32(snapshot, at + 1)), -7);
    EXPECT_EQ(snapshot[at + 5], 1);
}

TEST_F(StateControllerTest, RestoreBringsBackValuesMarkerAndModifiedFlag)
{
    Gain().SetValue(-12.0f);
    Controller().GetPresetController()->SetSnapshotMarker(3);
    const std::vector<uint8_t> snapshot = Capture();

    // Each value is moved away from its captured state, so the checks below pass only if the
    // restore brings it back. The load mode is the exception: it must come out as it was just
    // before the restore.
    Gain().SetValue(-30.0f);
    Controller().GetPresetController()->SetSnapshotMarker({});
    Controller().SetPresetModified(true);
    Element().SetLoadMode(7, false);
    EXPECT_TRUE(state->RestoreState(snapshot));
    EXPECT_FLOAT_EQ(Gain().GetValue(), -12.0f);
    EXPECT_EQ(Controller().GetPresetController()->GetSnapshotMarker(), checked_value<int32_t>(3));
    EXPECT_FALSE(Controller().IsPresetModified());
    EXPECT_EQ(Element().GetLoadMode(), (std::pair<uint32_t, bool> {7, false})) << "put back";
    EXPECT_FALSE(state->RestoreState({}));
}

TEST_F(StateControllerTest, RefusedHeadersLeaveEveryElementAsItWas)
{
    Gain().SetValue(-12.0f);
    const std::vector<uint8_t> snapshot = Capture();
    // The elements must differ from the snapshot here, otherwise a refused read couldn't be told
    // from an applied one.
    Gain().SetValue(-30.0f);
    const std::vector<uint8_t> before = Capture();
    EXPECT_FALSE(state->ReadSnapshot(7, snapshot.data())) << "shorter than the header";
    EXPECT_EQ(Capture(), before);

    const struct {
        const char* what;
        size_t at;
        uint8_t value;
        bool accepted;
    } cases[] = {
        {"version 2", 4, 2, false},
        {"flag 2", 6, 2, false},
        {"another magic", 0, 0x3A, false},
        {"flag 1", 6, 1, true}, // last: it changes the elements
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> changed = snapshot;
        changed[c.at] = c.value;
        EXPECT_EQ(state->ReadSnapshot(uint32_t(changed.size()), changed.data()), c.accepted);
        if (!c.accepted)
            EXPECT_EQ(Capture(), before) << "byte-identical elements";
        else
            EXPECT_FLOAT_EQ(Gain().GetValue(), -12.0f);
    }
}

TEST_F(StateControllerTest, CutOrLongerSnapshots)
{
    Gain().SetValue(-12.0f);
    std::vector<uint8_t> snapshot = Capture();
    Gain().SetValue(-30.0f);

    // Bytes after the trailer: everything applied, and still false.
    std::vector<uint8_t> longer = snapshot;
    longer.push_back(0);
    Controller().SetPresetModified(false);
    // The last byte is the modified flag. Both buffers get 1 there, at the same index, so applying
    // the trailer shows as a modified preset.
    snapshot.back() = 1;
    longer[snapshot.size() - 1] = 1;
    EXPECT_FALSE(state->ReadSnapshot(uint32_t(longer.size()), longer.data()));
    EXPECT_FLOAT_EQ(Gain().GetValue(), -12.0f);
    EXPECT_TRUE(Controller().IsPresetModified());

    // Without its trailer the elements are read but the flag is not.
    Gain().SetValue(-30.0f);
    Controller().SetPresetModified(false);
    EXPECT_FALSE(state->ReadSnapshot(uint32_t(snapshot.size() - 6), snapshot.data()));
    EXPECT_FLOAT_EQ(Gain().GetValue(), -12.0f);
    EXPECT_FALSE(Controller().IsPresetModified());
}

TEST(StateControllerEmptySetTest, ASnapshotOfNoElementsIsFourteenBytes)
{
    TestHive::Private hive;
    Util::ConfigFile store {String("SOFTWARE/Tolvane/ControllerTest")};
    DSP::ReferenceElementHost host;
    struct NoElements : DSP::DSPSet::Contents {
        void OnSetCreated(DSP::DSPSet&) override {}
        void Configure(DSP::DSPSet&, float, uint32_t) override {}
    };
    DSP::DSPSet set(&host, std::make_unique<NoElements>());
    // The root controller gets plain pointers to the store and the set, so both are declared
    // before it and outlive it.
    UI::VeskController root(&store, nullptr, &set, nullptr);
    root.CreateControllers();
    // Four different bytes show the marker's order in the buffer, lowest first: 04 03 02 01.
    // Header and trailer alone give 8 + 6 = 14 bytes.
    root.GetPresetController()->SetSnapshotMarker(0x01020304);
    std::vector<uint8_t> snapshot;
    ASSERT_TRUE(root.GetStateController()->CaptureState(snapshot, 0));
    EXPECT_EQ(snapshot, (std::vector<uint8_t> {0x39, 0x12, 0x38, 0x02, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x03, 0x02,
                                               0x01, 0x00}));
    EXPECT_TRUE(root.GetStateController()->RestoreState(snapshot));
}

} // namespace
