/*
 * Puts a test element into a plugin slot and checks what the slot makes of it: parameters
 * addressed by position, state saved to and restored from a byte blob, and resets driven by the
 * transport. The element counts its resets and extra-byte reads, so the tests can see calls that
 * the slot itself does not report. Its extra bytes and reported size can be set freely to provoke
 * the refusals and fallbacks in the state code.
 */
#include "standalone/engine/ElementPlugin.h"

#include "zoriduz/audio/ElementHostImpl.h"

#include "dsp/element/ElementDispatcherTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Velmar::ElementPlugin;

const char* const kModes[] = {"A", "B", "C", "D", "E"};

// Parameters "Amount" (float), "Enabled" (bool), "Mode" (enum 0..4), extra bytes
// as the test sets them, and a count of resets.
class CountingElement : public DSPTest::ParamElement {
public:
    // Without parameters the element's state shrinks to the extra-byte length alone, which the
    // first test relies on.
    CountingElement(DSP::ElementHost* host, bool withParams)
        : ParamElement(host, "Counting", [withParams](ParamElement& e) {
              if (!withParams)
                  return;
              e.AddFloatParam(0, "Amount", {-1.0f, 1.0f}, 0.25f, &e.amount);
              e.AddBoolParam(1, "Enabled", false, &e.enabled);
              e.AddEnumParam(2, "Mode", {0, 4}, 1, kModes, &e.mode);
          })
    {
    }

    void Reset() override
    {
        ++resets;
        ParamElement::Reset();
    }
    bool HasExtraBytes() override { return carriesExtra; }
    // A nonzero reportedSize replaces the true size, so a test can claim more than the limit
    // without holding that many bytes.
    uint32_t GetExtraBytesSize() override { return reportedSize ? reportedSize : static_cast<uint32_t>(extra.size()); }
    // Copies no more than the element holds; if the buffer is larger, its tail is left as it was.
    void WriteExtraBytes(void* buffer, uint32_t size) override
    {
        std::memcpy(buffer, extra.data(), std::min<std::size_t>(size, extra.size()));
    }
    // The cached bytes are simply the current ones, so a fallback to them hands the element back
    // its own contents.
    void WriteCachedExtraBytes(void* buffer, uint32_t size) override { WriteExtraBytes(buffer, size); }
    void ReadExtraBytes(const void* buffer, uint32_t size) override
    {
        const auto* b = static_cast<const uint8_t*>(buffer);
        extra.assign(b, b + size);
        ++reads;
    }

    int resets = 0;
    int reads = 0;
    bool carriesExtra = false;
    uint32_t reportedSize = 0;
    std::vector<uint8_t> extra;
};

// Members are built in declaration order: the host must exist before the element and the slot,
// which both take its address.
struct SlotFixture : ::testing::Test {
    Velmar::ElementHostImpl host;
    CountingElement* element = new CountingElement(&host, true);
    ElementPlugin slot {element, &host};
};

TEST(ElementPluginTest, AnElementWithoutParametersHasAFourByteState)
{
    Velmar::ElementHostImpl host;
    auto* element = new CountingElement(&host, false);
    ElementPlugin slot(element, &host);
    // Starts with nine sevens to show that GetState replaces the old contents and size instead of
    // appending.
    std::vector<uint8_t> state(9, 7);
    slot.GetState(1, state);
    EXPECT_EQ(state, (std::vector<uint8_t> {0, 0, 0, 0}));
    EXPECT_TRUE(slot.SetState(1, 4, state.data()));
    EXPECT_FALSE(slot.SetState(1, 3, state.data()));
}

TEST_F(SlotFixture, ParametersByPositionInNameOrder)
{
    ASSERT_EQ(slot.GetParamCount(), 3u);
    EXPECT_EQ(slot.GetParamName(0), "Amount");
    EXPECT_EQ(slot.GetParamName(2), "Mode");
    EXPECT_TRUE(slot.GetParamName(3).IsEmpty());
    const auto info = slot.GetParamInfo(2);
    EXPECT_EQ(info.kind, 2);
    EXPECT_EQ(info.maximum, 4.0f);
    EXPECT_EQ(info.defaultValue, 1.0f);
    // A position past the end answers an empty range, with the minimum above the maximum.
    const auto none = slot.GetParamInfo(9);
    EXPECT_EQ(none.minimum, 1.0f);
    EXPECT_EQ(none.maximum, 0.0f);
    EXPECT_EQ(slot.GetParamValueName(2, 3), "D");

    struct Case {
        uint32_t index;
        float set;
        float expected;
    };
    // Enum values round to the nearest step with halves going up, so 2.5 gives 3 where rounding to
    // even would give 2. A bool turns on from 0.5, and a float is kept as set.
    for (const Case c : {Case {2, 2.5f, 3.0f}, Case {2, 2.49f, 2.0f}, Case {1, 0.5f, 1.0f}, Case {1, 0.49f, 0.0f},
                         Case {0, -0.5f, -0.5f}}) {
        slot.SetParamValue(1, c.index, c.set);
        EXPECT_EQ(slot.GetParamValue(1, c.index), c.expected) << c.index << " " << c.set;
    }
    slot.SetParamValue(1, 7, 1.0f); // past the end: nothing
    EXPECT_EQ(slot.GetParamValue(1, 7), 0.0f);
}

TEST_F(SlotFixture, StateRoundTripsAndRefusesBadBlobs)
{
    element->extra = {1, 2, 3};
    slot.SetParamValue(1, 0, 0.75f);
    slot.SetParamValue(1, 1, 1.0f);
    slot.SetParamValue(1, 2, 4.0f);
    std::vector<uint8_t> state;
    slot.GetState(1, state);
    // The blob holds the values in position order, 4 bytes for Amount, 1 for Enabled and 4 for
    // Mode, then a 4-byte extra length and the 3 extra bytes.
    ASSERT_EQ(state.size(), 4u + 1 + 4 + 4 + 3);

    // Values and extra bytes are changed first, so that a restore that did nothing would show.
    slot.SetParamValue(1, 0, 0.0f);
    element->extra = {9, 9, 9};
    // One byte short: refused, nothing changed.
    EXPECT_FALSE(slot.SetState(1, static_cast<uint32_t>(state.size() - 1), state.data()));
    EXPECT_EQ(slot.GetParamValue(1, 0), 0.0f);
    ASSERT_TRUE(slot.SetState(1, static_cast<uint32_t>(state.size()), state.data()));
    EXPECT_EQ(slot.GetParamValue(1, 0), 0.75f);
    EXPECT_EQ(slot.GetParamValue(1, 1), 1.0f);
    EXPECT_EQ(slot.GetParamValue(1, 2), 4.0f);
    EXPECT_EQ(element->extra, (std::vector<uint8_t> {1, 2, 3}));

    // An element that carries extra bytes: a length over the limit is refused before
    // any value is set, and a length past the blob's end falls back to the cached bytes.
    element->carriesExtra = true;
    std::vector<uint8_t> huge = state;
    const uint32_t over = ElementPlugin::kMaxExtraBytes + 1;
    // The extra length sits at offset 9, after the 4 + 1 + 4 bytes of parameter values.
    std::memcpy(huge.data() + 9, &over, 4);
    slot.SetParamValue(1, 0, 0.0f);
    EXPECT_FALSE(slot.SetState(1, static_cast<uint32_t>(huge.size()), huge.data()));
    // Amount would read 0.75 here if the values had been applied before the length was checked.
    EXPECT_EQ(slot.GetParamValue(1, 0), 0.0f);
    std::vector<uint8_t> runaway = state;
    // Claims 1000 bytes where only 3 follow. Unlike a length over the limit, this still succeeds
    // and restores the parameters.
    const uint32_t long_ = 1000;
    std::memcpy(runaway.data() + 9, &long_, 4);
    const int reads = element->reads;
    EXPECT_TRUE(slot.SetState(1, static_cast<uint32_t>(runaway.size()), runaway.data()));
    EXPECT_EQ(element->reads, reads + 1);
    EXPECT_EQ(element->extra, (std::vector<uint8_t> {1, 2, 3})); // its own bytes, handed back

    // Saving obeys the same limit: an oversized report empties the vector, which still held the
    // earlier good state.
    element->reportedSize = over;
    slot.GetState(1, state);
    EXPECT_TRUE(state.empty());
}

TEST_F(SlotFixture, TransportResetsOnPlayingChanges)
{
    // Resets are counted from here, so any made while the slot was being built do not matter.
    const int before = element->resets;
    Velmar::TransportInfo stopped {0, uint64_t {0}, 120.0f};
    Velmar::TransportInfo playing {1, uint64_t {512}, 120.0f};
    slot.SetTransportInfo(stopped); // the first record always resets
    EXPECT_EQ(element->resets, before + 1);
    slot.SetTransportInfo(stopped);
    EXPECT_EQ(element->resets, before + 1);
    slot.SetTransportInfo(playing);
    EXPECT_EQ(element->resets, before + 2);
    // With this off, going from playing to stopped no longer resets the element.
    slot.SetResetOnStop(false);
    slot.SetTransportInfo(stopped);
    EXPECT_EQ(element->resets, before + 2);

    DSP::HostTimeInfo time;
    host.GetTimeInfo(time);
    // The host follows the last record even when no reset happens: its position is back at 0 from
    // 512.
    EXPECT_EQ(time.samplePosition, checked_value<int64_t>(0));
    EXPECT_EQ(host.GetTempo(), checked_value<double>(120.0));
    EXPECT_EQ(slot.GetName(), "Counting");
    EXPECT_TRUE(slot.IsValid());
}

} // namespace
