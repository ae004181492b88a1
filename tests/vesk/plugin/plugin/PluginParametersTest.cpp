/*
 * Drives the parameter opcodes through the host's entry point and checks the replies against the
 * instance's own parameter lists. Opcodes 12 to 15 count, describe, read and write the element
 * parameters, and 8 to 11 do the same for the automatable list. The second argument of a call
 * picks the side, 0 for processing and 1 for the UI. The later tests cover what a write sets off:
 * the pending flag for the timer, the interceptor's say, and the gestures sent to the host.
 */
#include "vesk/plugin/plugin/PluginHostFixture.h"

#include "plugincore/preset/ParamSetImpl.h"

#include "dsp/element/Element.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class PluginParametersTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use the instance
    // without checking it again.
    void SetUp() override { ASSERT_EQ(host.Create(), kPluginOk); }

    // The count starts at 0xFFFFFFFF, so a call that reports success without writing it shows up
    // as an absurd number and not as a believable 0.
    uint32_t Count(uint32_t opcode)
    {
        uint32_t count = 0xFFFFFFFFu;
        EXPECT_EQ(host.Call(opcode, 1, host.slot, &count), kPluginOk);
        return count;
    }

    // Fills the buffer with 0xCC so that a caller can tell whether a refused call wrote to it. It
    // holds at least one record, which keeps the data pointer usable when count is 0. The status
    // goes back unchecked because some callers want a refusal.
    std::vector<uint8_t> Records(uint32_t opcode, uint32_t count, size_t bytes, int32_t& status)
    {
        std::vector<uint8_t> records(std::max<size_t>(count, 1) * bytes, 0xCC);
        KvParameterInfoRequest request {count, 0, records.data()};
        status = host.Call(opcode, 1, host.slot, &request);
        return records;
    }

    int32_t Set(uint32_t opcode, uint32_t side, uint32_t index, float value)
    {
        KvParameterValue record {index, value};
        return host.Call(opcode, side, host.slot, &record);
    }

    // Expects the read to succeed, so a test of a refused read has to make the call itself. The
    // odd start value exposes a call that succeeds without storing a result.
    float Get(uint32_t opcode, uint32_t side, uint32_t index)
    {
        KvParameterValue record {index, -12345.0f};
        EXPECT_EQ(host.Call(opcode, side, host.slot, &record), kPluginOk);
        return record.value;
    }

    // The first element parameter of a kind (0 float, 1 bool, 2 enum) with room to move.
    std::optional<uint32_t> FindElementParameter(size_t kind)
    {
        const auto& list = host.Instance().GetElementParameterList();
        for (uint32_t i = 0; i < list.size(); ++i) {
            if (list[i].index() != kind)
                continue;
            // A parameter without an implementation is passed over before its range is asked for.
            // One whose range is a single value is passed over too, since the tests need two
            // different values to move between.
            const bool wide = std::visit(
                [](const auto& p) { return p.GetImpl() && p.GetRange().first != p.GetRange().last; }, list[i]);
            if (wide)
                return i;
        }
        return std::nullopt;
    }

    // Hands out the instance's own set by reference, so an entry added through it is seen by the
    // opcodes.
    DSP::ParamSetImpl& Automatable() { return *host.Instance().GetTransform()->GetParamSet(); }

    // An element float parameter appended to the automatable list, as the product table would.
    uint32_t AddAutomatable()
    {
        const std::optional<uint32_t> index = FindElementParameter(0);
        // ASSERT cannot be used in a function that returns a value, so a missing parameter is
        // recorded as a failure and the code goes on with entry 0.
        EXPECT_TRUE(index);
        auto& entries = Automatable().GetEntries();
        DSP::ParamSetEntry entry;
        entry.displayName = String("Test");
        entry.param = host.Instance().GetElementParameterList()[index.value_or(0)];
        entries.push_back(entry);
        return static_cast<uint32_t>(entries.size() - 1);
    }

    PluginHostFixture host;
};

TEST_F(PluginParametersTest, ListsAreDescribedOneRecordPerEntry)
{
    // The expected count is summed from the elements' own maps, independently of the flat list
    // that the opcode reports on.
    size_t elementParameters = 0;
    for (const auto& [name, element] : host.Instance().GetTransform()->GetDSPSet()->GetElements())
        elementParameters += element->GetParamMap().size();
    ASSERT_GT(elementParameters, 0u);
    EXPECT_EQ(Count(12), elementParameters);
    const uint32_t automatable = Count(8);
    EXPECT_EQ(automatable, Automatable().GetEntries().size());

    int32_t status = 0;
    const uint32_t count = Count(12);
    const std::vector<uint8_t> records = Records(13, count, kElementParameterInfoBytes, status);
    ASSERT_EQ(status, kPluginOk);
    const auto& list = host.Instance().GetElementParameterList();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = records.data() + size_t(i) * kElementParameterInfoBytes;
        const DSP::Element* element = std::visit([](const auto& p) { return p.GetImpl()->GetElement(); }, list[i]);
        const String id = std::visit([](const auto& p) { return p.GetName(); }, list[i]);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 256)),
                  std::string(String("%1 %2").Arg(element->GetName()).Arg(id).CStr()));
        // The fields are copied out with memcpy because a position in a byte buffer promises no
        // alignment for a uint32_t.
        uint32_t flag = 0, index = 0;
        std::memcpy(&flag, r + 4360, 4);
        std::memcpy(&index, r + 4372, 4);
        // IndexOf gives an invalid value for a parameter that is not automatable. The flag must
        // then be 0, and the index field is left unchecked.
        const checked_value<unsigned> expected = Automatable().IndexOf(element, id);
        EXPECT_EQ(flag, expected.IsValid() ? 1u : 0u) << i;
        if (expected.IsValid()) {
            EXPECT_EQ(index, expected.Value()) << i;
        }
    }

    // Count mismatches and missing records write nothing.
    for (const auto& [opcode, size, n] : {std::tuple {9u, size_t(kParameterInfoBytes), automatable},
                                          std::tuple {13u, size_t(kElementParameterInfoBytes), count}}) {
        // The requested count must differ from the real one: 5 entries are asked for as 4, and an
        // empty list is asked for as 1, since 0 - 1 would wrap.
        const std::vector<uint8_t> refused = Records(opcode, n == 0 ? 1 : n - 1, size, status);
        EXPECT_EQ(status, kPluginUnsupported) << opcode;
        EXPECT_TRUE(std::all_of(refused.begin(), refused.end(), [](uint8_t b) { return b == 0xCC; })) << opcode;
        KvParameterInfoRequest missing {n, 0, nullptr};
        EXPECT_EQ(host.Call(opcode, 1, host.slot, &missing), kPluginNoRecord) << opcode;
    }
}

TEST_F(PluginParametersTest, HostValuesAreConvertedOnBothSides)
{
    const std::optional<uint32_t> enumIndex = FindElementParameter(2);
    const std::optional<uint32_t> boolIndex = FindElementParameter(1);
    const std::optional<uint32_t> floatIndex = FindElementParameter(0);
    ASSERT_TRUE(enumIndex && boolIndex && floatIndex);
    const auto& list = host.Instance().GetElementParameterList();
    const auto enumRange = std::get<DSP::ElementParamEnum>(list[*enumIndex]).GetRange();
    const auto floatRange = std::get<DSP::ElementParam<float>>(list[*floatIndex]).GetRange();
    const float enumLow = float(enumRange.first);

    // Enums round to the nearest value, halves upwards, and then stay within the range: with a low
    // end of 0, 0.49 gives 0 and 0.5 gives 1. The second case relies on FindElementParameter
    // having picked an enum with more than one value. 1e12 does not fit a 32-bit integer and must
    // still end at the last value.
    const struct {
        uint32_t index;
        float value;
        float expected;
    } cases[] = {
        {*enumIndex, enumLow + 0.49f, enumLow},
        {*enumIndex, enumLow + 0.5f, enumLow + 1},
        {*enumIndex, -0.4f, enumLow},
        {*enumIndex, -3.0f, enumLow},
        {*enumIndex, 1e12f, float(enumRange.last)},
        {*boolIndex, 0.5f, 1.0f},
        {*boolIndex, 0.4999f, 0.0f},
        {*floatIndex, floatRange.last + 100.0f, floatRange.last},
        {*floatIndex, floatRange.first - 100.0f, floatRange.first},
    };
    for (uint32_t side : {0u, 1u}) {
        for (const auto& c : cases) {
            EXPECT_EQ(Set(15, side, c.index, c.value), kPluginOk);
            EXPECT_EQ(Get(14, side, c.index), c.expected) << "side " << side << " index " << c.index << " " << c.value;
        }
        // Values the elements cannot take are refused and leave the parameter as it was.
        for (const float bad : {kNaN, kInf, -kInf}) {
            // The last case above left the parameter at the low end of its range. Infinities are
            // refused here, not clamped to an end as the finite values outside the range are.
            const float before = Get(14, side, *floatIndex);
            EXPECT_EQ(Set(15, side, *floatIndex, bad), kPluginUnsupported);
            EXPECT_EQ(Get(14, side, *floatIndex), before);
        }
    }
    // Valid indices run from 0 to count - 1, so count itself is the first one to be refused.
    const uint32_t count = Count(12);
    EXPECT_EQ(Set(15, 1, count, 0.0f), kPluginUnsupported);
    KvParameterValue record {count, 0.0f};
    EXPECT_EQ(host.Call(14, 1, host.slot, &record), kPluginUnsupported);
    EXPECT_EQ(Set(11, 1, Count(8), 0.0f), kPluginUnsupported);
}

TEST_F(PluginParametersTest, OnlyARealChangeOfTheProcessingSideWaitsForTheTimer)
{
    const std::optional<uint32_t> index = FindElementParameter(0);
    ASSERT_TRUE(index);
    const float current = Get(14, 0, *index);
    ASSERT_EQ(Set(15, 0, *index, current), kPluginOk);
    EXPECT_FALSE(host.Instance().IsParameterChangePending());
    const auto range = std::get<DSP::ElementParam<float>>(host.Instance().GetElementParameterList()[*index]).GetRange();
    // Goes to whichever end of the range is not the current value, so this write is a real change
    // wherever the parameter starts.
    ASSERT_EQ(Set(15, 0, *index, current == range.first ? range.last : range.first), kPluginOk);
    EXPECT_TRUE(host.Instance().IsParameterChangePending());
}

TEST_F(PluginParametersTest, TheInterceptorCanTakeTheAutomatableWrite)
{
    const uint32_t index = AddAutomatable();
    std::vector<std::pair<PluginSide, uint32_t>> asked;
    int32_t answer = 1;
    // The lambda reads answer by reference, so assigning it later changes the reply without
    // installing a new interceptor.
    host.Instance().SetParameterInterceptor([&](PluginSide side, uint32_t index) {
        asked.emplace_back(side, index);
        return answer;
    });
    const auto range = std::get<DSP::ElementParam<float>>(Automatable().GetEntries()[index].param).GetRange();
    const float before = Get(10, 1, index);
    const float other = before == range.first ? range.last : range.first;
    // A nonzero answer means the interceptor has taken the write: the host still gets success, but
    // the value stays put. With 0 the same write goes through.
    EXPECT_EQ(Set(11, 1, index, other), kPluginOk);
    EXPECT_EQ(Get(10, 1, index), before);
    answer = 0;
    EXPECT_EQ(Set(11, 1, index, other), kPluginOk);
    EXPECT_EQ(Get(10, 1, index), other);
    // One entry per write shows that the reads in between do not ask the interceptor.
    EXPECT_EQ(asked, (std::vector<std::pair<PluginSide, uint32_t>> {{PluginSide::UI, index}, {PluginSide::UI, index}}));
}

TEST_F(PluginParametersTest, EditsReachTheHostAsGesturesOfAutomatableParameters)
{
    const uint32_t index = AddAutomatable();
    const DSP::ElementParamVariant param = Automatable().GetEntries()[index].param;
    DSP::Element* element = std::visit([](const auto& p) { return p.GetImpl()->GetElement(); }, param);
    const String id = std::visit([](const auto& p) { return p.GetName(); }, param);
    Plugin& plugin = host.Instance();
    // Drops whatever was recorded during setup, so the sizes below count only this test's
    // gestures.
    host.gestures.clear();

    plugin.OnParameterChanged(element, id);
    ASSERT_EQ(host.gestures.size(), 1u);
    EXPECT_EQ(host.gestures[0].kind, kGestureChanged);
    EXPECT_EQ(host.gestures[0].index, index);
    EXPECT_EQ(host.gestures[0].value, Get(10, 1, index));

    // Begin and end need an editor; unknown parameters and suppression send nothing.
    plugin.OnParameterBeginEdit(element, id);
    plugin.OnParameterEndEdit(element, id);
    plugin.OnParameterChanged(element, String("no such parameter"));
    plugin.SetSuppressHostNotifications(true);
    plugin.OnParameterChanged(element, id);
    // Still the single gesture from the first change, so none of the calls since then reached the
    // host.
    EXPECT_EQ(host.gestures.size(), 1u);
}

} // namespace
