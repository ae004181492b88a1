/*
 * Checks the handles through which code reads and writes an element's parameters. A handle without
 * a parameter must answer neutral values and refuse writes, whatever its value type. Handles taken
 * from an element's parameter map refer to the live parameter, so copies see each other's writes,
 * while an equal name in a second element stays separate. Enum handles also turn the values of
 * their range into names.
 */
#include "dsp/element/ElementParam.h"
#include "dsp/element/ElementParamEnum.h"

#include "dsp/element/ElementDispatcherTestSupport.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using DSPTest::ParamElement;

template <typename T> class EmptyHandle : public ::testing::Test {
};
using HandleTypes = ::testing::Types<DSP::ElementParam<float>, DSP::ElementParam<bool>, DSP::ElementParam<unsigned>,
                                     DSP::ElementParamEnum>;
TYPED_TEST_SUITE(EmptyHandle, HandleTypes);

TYPED_TEST(EmptyHandle, AnswersNeutralValuesAndIgnoresWrites)
{
    using Value = decltype(TypeParam().GetValue(0));
    const TypeParam handle;
    EXPECT_EQ(handle.GetValue(0), Value {});
    EXPECT_EQ(handle.GetValue(1), Value {});
    EXPECT_EQ(handle.GetDefaultValue(), Value {});
    // The lower bound 1 lies above the upper bound 0, which is what makes the range empty; for
    // bool this reads as true down to false.
    EXPECT_EQ(handle.GetRange(), (value_range<Value> {Value(1), Value(0)}));
    EXPECT_TRUE(handle.GetRange().IsEmpty());
    EXPECT_FALSE(handle.SetValue(1, Value(1), 0, 1));
    EXPECT_EQ(handle.GetValue(1), Value {});
    EXPECT_TRUE(handle.GetName().IsEmpty());
    EXPECT_EQ(handle.GetImpl(), nullptr);

    const DSP::ElementParamAttributes& info = handle.GetInfo();
    EXPECT_EQ(info.persistence, 0);
    EXPECT_EQ(info.hostKind, 25);
    EXPECT_TRUE(info.infoText.IsEmpty());
    EXPECT_FALSE(info.infoFlag);
    EXPECT_EQ(info.properties, nullptr);

    EXPECT_TRUE(handle.Matches(nullptr, String()));
    EXPECT_FALSE(handle.Matches(nullptr, "Gain"));
    EXPECT_TRUE(handle == TypeParam());
}

TEST(EmptyEnumHandle, HasNoValueNames)
{
    const DSP::ElementParamEnum handle;
    for (unsigned value : {0u, 1u, 0xFFFFFFFFu})
        EXPECT_TRUE(handle.GetValueName(value).IsEmpty());
}

// Two elements with an equally named parameter.
struct Handles : ::testing::Test {
    DSPTest::EditRecordingHost host;
    // Both elements run this same callback, but each binds the parameters to its own gain and mode
    // fields.
    ParamElement::Registration registration = [](ParamElement& e) {
        e.AddFloatParam(0, "Gain", {-100.0f, 6.0f}, -8.0f, &e.gain);
        // Static, so the array stays valid after the callback returns. Names count from the bottom
        // of the range: 2 is Low, 3 is Mid, 4 is High.
        static const char* const names[] = {"Low", "Mid", "High"};
        e.AddEnumParam(1, "Band", {2, 4}, 3, names, &e.mode);
    };
    ParamElement first {&host, "First", registration};
    ParamElement second {&host, "Second", registration};

    // Throws if the name is missing or the entry does not hold the float handle, so a wrong
    // registration fails the test at once.
    static DSP::ElementParam<float> Gain(ParamElement& e) { return std::get<0>(e.GetParamMap().at("Gain")); }
};

TEST_F(Handles, CopiesOfOneEntryAreEqualAndEqualNamesOfTwoElementsAreNot)
{
    const DSP::ElementParam<float> a = Gain(first);
    const DSP::ElementParam<float> b = Gain(first);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.Matches(&first, "Gain"));
    EXPECT_FALSE(a == Gain(second));
    EXPECT_FALSE(a.Matches(&second, "Gain"));
    EXPECT_FALSE(a == DSP::ElementParam<float>());
    EXPECT_FALSE(DSP::ElementParam<float>() == a);
}

TEST_F(Handles, ACopiedHandleAnswersTheLiveValueAndOutlivesTheOtherHandles)
{
    DSP::ElementParam<float> kept;
    {
        DSP::ElementParam<float> temporary = Gain(first);
        // The source handle dies at the end of this block; the copy must not depend on it.
        kept = temporary;
    }
    EXPECT_EQ(kept.GetValue(1), -8.0f);
    EXPECT_EQ(kept.GetDefaultValue(), -8.0f);
    EXPECT_EQ(kept.GetRange(), (value_range<float> {-100.0f, 6.0f}));
    EXPECT_EQ(kept.GetName(), "Gain");

    EXPECT_TRUE(kept.SetValue(1, 2.0f, 0, 1)); // audio is not running: the command runs at once
    EXPECT_EQ(kept.GetValue(1), 2.0f);
    // Both views of the value and the bound field agree without a process call, since the command
    // has already run.
    EXPECT_EQ(kept.GetValue(0), 2.0f);
    EXPECT_EQ(first.gain, 2.0f);
    EXPECT_EQ(Gain(first).GetValue(1), 2.0f);
    EXPECT_EQ(Gain(second).GetValue(1), -8.0f);
}

TEST_F(Handles, EnumHandleNamesTheValuesOfItsRange)
{
    const auto& band = std::get<DSP::ElementParamEnum>(first.GetParamMap().at("Band"));
    EXPECT_EQ(band.GetValue(1), 3u);
    EXPECT_EQ(band.GetValueName(2), "Low");
    EXPECT_EQ(band.GetValueName(3), "Mid");
    EXPECT_EQ(band.GetValueName(4), "High");
    // 1 and 5 lie just outside the range 2 to 4. In unsigned arithmetic 1 - 2 wraps to a huge
    // index, so the lower bound needs its own check.
    EXPECT_TRUE(band.GetValueName(1).IsEmpty());
    EXPECT_TRUE(band.GetValueName(5).IsEmpty());
    // The unsigned view of the same handle shares the parameter.
    const DSP::ElementParam<unsigned>& plain = band;
    EXPECT_EQ(plain.GetImpl(), band.GetEnumImpl());
}

} // namespace
