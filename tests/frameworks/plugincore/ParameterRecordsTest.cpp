/*
 * Checks the byte records that ParameterRecords::Write builds from a parameter handle, and the
 * conversions that turn host floats into enum, bool and float values. Fake parameters without an
 * element are wrapped in the DSP handle types and given to Write, which fills a plain byte vector.
 * Word, Float and Text then read single fields back at fixed byte offsets, so the tests pin the
 * layout itself and not a struct declaration.
 */
#include "plugincore/ParameterRecords.h"

#include "frameworks/plugincore/TestDefinition.h"

#include "plugincore/PluginDefinition.h"
#include "plugincore/PluginRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Definition = TestDefinition;

// A parameter of no element, with the value names it is given.
template <typename Base, typename T> class FakeParam : public Base {
public:
    // Names count from the range's first value upward. A list shorter than the range is allowed
    // and leaves the last values nameless.
    FakeParam(value_range<T> range, T defaultValue, DSP::ElementParamAttributes info, std::vector<String> names = {})
        : range_(range), default_(defaultValue), info_(std::move(info)), names_(std::move(names))
    {
    }
    T GetValue(int32_t side) const override { return values_[side]; }
    bool SetValue(int32_t side, T value, int32_t, int32_t) override
    {
        const bool changed = values_[side] != value;
        values_[side] = value;
        return changed;
    }
    value_range<T> GetRange() const override { return range_; }
    T GetDefaultValue() const override { return default_; }
    const DSP::ElementParamAttributes& GetInfo() const override { return info_; }
    void BeginEdit() override {}
    void EndEdit() override {}
    DSP::Element* GetElement() const override { return nullptr; }
    String GetName() const override { return String("id"); }
    // With a range from 0 and three names, value 2 gives names_[2] and value 3 gives an empty
    // string. A value below the first wraps to a huge unsigned index and so comes back empty as
    // well.
    String NameOf(unsigned value) const
    {
        return value - range_.first < names_.size() ? names_[value - range_.first] : String();
    }

private:
    value_range<T> range_;
    T default_;
    DSP::ElementParamAttributes info_;
    std::vector<String> names_;
    // One value per side, so side must be 0 or 1. Both start at zero and not at default_, which is
    // reported only by GetDefaultValue.
    T values_[2] {};
};

class FakeEnum : public FakeParam<DSP::ElementParamEnumImplBase, unsigned> {
public:
    using FakeParam::FakeParam;
    String GetValueName(unsigned value) const override { return NameOf(value); }
};

// The range 0 to 3 makes four names a complete set. The record test expects these same numbers
// back as minimum 0, maximum 3 and default 2.
DSP::ElementParamEnum MakeEnum(std::vector<String> names, DSP::ElementParamAttributes info = {})
{
    return DSP::ElementParamEnum(std::make_shared<FakeEnum>(value_range<unsigned> {0, 3}, 2u, info, std::move(names)));
}

// Copies the bytes out because the vector promises no uint32_t at that place. The value is read in
// the machine's own byte order, and four bytes must remain from offset on.
uint32_t Word(const std::vector<uint8_t>& r, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, r.data() + offset, 4);
    return v;
}

float Float(const std::vector<uint8_t>& r, size_t offset)
{
    float v;
    std::memcpy(&v, r.data() + offset, 4);
    return v;
}

// Reads up to the first NUL. In a buffer filled with 0xCC that NUL can only come from Write, so a
// text left unterminated would not compare equal.
std::string Text(const std::vector<uint8_t>& r, size_t offset)
{
    return reinterpret_cast<const char*>(r.data() + offset);
}

// Enum values round to the nearest with halves going up (2.5 gives 3, 2.49 gives 2, 0.5 gives 1)
// and are held inside the range, so -3 gives 0 and 1e12 gives 3.
TEST(ParameterRecordsTest, HostValuesConvertAsTheHostExpects)
{
    const value_range<unsigned> enumRange {0, 3};
    const struct {
        float value;
        unsigned expected;
    } enums[] = {{2.5f, 3}, {2.49f, 2}, {-0.4f, 0}, {-0.5f, 0}, {-3.0f, 0}, {1e12f, 3}, {3.5f, 3}, {0.5f, 1}};
    for (const auto& c : enums)
        EXPECT_EQ(ParameterRecords::ToEnum(c.value, enumRange), c.expected) << c.value;
    // The lower bound is the range's first value and not zero, so 0 is raised to 2.
    EXPECT_EQ(ParameterRecords::ToEnum(0.0f, {2, 5}), 2u);

    // The switch point is one half, inclusive. A negative value is off, although it is not zero.
    const struct {
        float value;
        bool expected;
    } bools[] = {{0.5f, true}, {0.4999f, false}, {1.0f, true}, {-1.0f, false}};
    for (const auto& c : bools)
        EXPECT_EQ(ParameterRecords::ToBool(c.value), c.expected) << c.value;

    // Floats inside the range pass unchanged and the others stop at the nearer end: -5 gives -1
    // and 9 gives 2.
    const struct {
        float value;
        float expected;
    } floats[] = {{0.25f, 0.25f}, {-5.0f, -1.0f}, {9.0f, 2.0f}, {2.0f, 2.0f}};
    for (const auto& c : floats)
        EXPECT_EQ(ParameterRecords::ToFloat(c.value, {-1.0f, 2.0f}), c.expected) << c.value;
}

// The names are joined by tabs only when each value of the range has one. Three names leave value
// 3 without a name, and then the whole list is empty instead of one entry short.
TEST(ParameterRecordsTest, ValueNamesNeedOneNamePerValue)
{
    const Definition definition;
    const struct {
        std::vector<String> names;
        std::string expected;
    } cases[] = {
        {{String("Off"), String("Low"), String("Mid"), String("High")}, "Off\tLow\tMid\tHigh"},
        {{String("Off"), String("Low"), String("Mid")}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(ParameterRecords::ValueNames(definition, MakeEnum(c.names)).CStr()), c.expected)
            << c.names.size() << " names";
}

TEST(ParameterRecordsTest, RecordsPlaceEveryFieldAndLeaveTheHeaderAlone)
{
    const Definition definition;
    DSP::ElementParamAttributes info;
    info.infoText = String("attribute");
    info.infoFlag = true;
    info.persistence = DSP::ElementParamAttributes::kStoredInConfig;
    // Beyond the highest unit kind, so the record must carry 25 in its place, as the last check in
    // the loop expects.
    info.hostKind = 40;
    const DSP::ElementParamVariant handle = MakeEnum({String("a"), String("b"), String("c"), String("d")}, info);

    // The automatable record, then the element record with and without an automatable index.
    const struct {
        bool element;
        checked_value<unsigned> index;
        size_t size;
        // Offset of the minimum, with the maximum, the default and two more words after it. The
        // element record keeps its automatable index at 4372, which moves this group four bytes
        // on, from 4372 to 4376.
        size_t values;
        uint32_t automatable;
    } cases[] = {{false, {}, kParameterInfoBytes, 4372, 1},
                 {true, 7u, kElementParameterInfoBytes, 4376, 1},
                 {true, {}, kElementParameterInfoBytes, 4376, 0}};
    for (const auto& c : cases) {
        // The fill makes untouched bytes visible: the first 256 must still hold it, and so must
        // the index word of an element record that was given no index.
        std::vector<uint8_t> r(c.size, 0xCC);
        ParameterRecords::Write(r.data(), definition, String("Name"), handle, c.index, c.element);
        // An assertion, so a damaged header is reported once and not for up to 256 bytes.
        for (size_t i = 0; i < 256; ++i)
            ASSERT_EQ(r[i], 0xCC) << "byte " << i;
        EXPECT_EQ(Text(r, 256), "Name");
        EXPECT_EQ(Text(r, 1280), "attribute");
        EXPECT_EQ(Text(r, 2304), "a\tb\tc\td");
        // The kind of parameter: 2 for an enum, while the next test expects 0 for a float and 1
        // for a bool.
        EXPECT_EQ(Word(r, 4352), 2u);
        EXPECT_EQ(Word(r, 4356), 1u);
        EXPECT_EQ(Word(r, 4360), c.automatable);
        EXPECT_EQ(Word(r, 4364), c.automatable);
        EXPECT_EQ(Word(r, 4368), 0u);
        if (c.element) {
            EXPECT_EQ(Word(r, 4372), c.index.IsValid() ? 7u : 0xCCCCCCCCu);
        }
        // Even an enum's range and default are stored as floats.
        EXPECT_EQ(Float(r, c.values), 0.0f);
        EXPECT_EQ(Float(r, c.values + 4), 3.0f);
        EXPECT_EQ(Float(r, c.values + 8), 2.0f);
        EXPECT_EQ(Word(r, c.values + 12), 1u);
        EXPECT_EQ(Word(r, c.values + 16), 25u) << "a unit kind past 24 is none";
    }
}

// Floats and bools share the enum's layout. A bool's range false to true is written as 0 and 1 and
// its default true as 1, and neither kind has value names. Unit kind 3 is within bounds and
// arrives unchanged at 4388, which is 4372 + 16.
TEST(ParameterRecordsTest, BoolAndFloatRecordsCarryTheirRanges)
{
    const Definition definition;
    DSP::ElementParamAttributes info;
    info.hostKind = 3;
    const DSP::ElementParamVariant gain = DSP::ElementParam<float>(
        std::make_shared<FakeParam<DSP::ElementParamImplBase<float>, float>>(value_range<float> {-2.0f, 6.0f}, 1.5f,
                                                                             info));
    const DSP::ElementParamVariant flag = DSP::ElementParam<bool>(
        std::make_shared<FakeParam<DSP::ElementParamImplBase<bool>, bool>>(value_range<bool> {false, true}, true,
                                                                           info));
    const struct {
        DSP::ElementParamVariant handle;
        uint32_t kind;
        float minimum, maximum, defaultValue;
    } cases[] = {{gain, 0, -2.0f, 6.0f, 1.5f}, {flag, 1, 0.0f, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        std::vector<uint8_t> r(kParameterInfoBytes, 0);
        ParameterRecords::Write(r.data(), definition, String("n"), c.handle, {}, false);
        EXPECT_EQ(Word(r, 4352), c.kind);
        EXPECT_EQ(Text(r, 2304), "");
        EXPECT_EQ(Float(r, 4372), c.minimum);
        EXPECT_EQ(Float(r, 4376), c.maximum);
        EXPECT_EQ(Float(r, 4380), c.defaultValue);
        EXPECT_EQ(Word(r, 4388), 3u);
    }
}

} // namespace
