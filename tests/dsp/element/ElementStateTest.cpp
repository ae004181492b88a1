/*
 * Checks how an element's parameters are saved, loaded and compared. Most tests go through a blob:
 * parameter values in bytewise name order, then a 4-byte length and that many extra bytes. Save
 * measures and fills such a blob, and LoadState or CompareState takes it back, whole, cut short or
 * with a forged length. Parameters marked with StoreInConfig stay out of the blob and go to a
 * settings store, which the last fixture places in a folder of its own.
 */
#include "dsp/element/ElementState.h"

#include "dsp/element/ElementDispatcher.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ConfigFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// float "b" and bool "a" saved in the blob, enum "c" kept in the settings store;
// optionally a float "d" and extra bytes of its own.
class StateElement : public DSP::ElementDispatcher {
public:
    explicit StateElement(DSP::ElementHost* host, bool withD = false, Bytes extra = {})
        : ElementDispatcher(host, String("StateElement"), 48000.0f, 1, 0, 0, 1), extra(std::move(extra))
    {
        // Registered as b, a, c, which differs from the name order, so the tests can tell which of
        // the two the blob follows.
        AddFloatParam(0, String("b"), {0.0f, 1.0f}, 0.25f, &b);
        AddBoolParam(1, String("a"), true, &a);
        // StoreInConfig takes c out of the blob and makes it the one parameter that the persistent
        // store handles.
        AddEnumParam(2, String("c"), {0, 7}, 3, nullptr, &c).StoreInConfig();
        if (withD)
            AddFloatParam(3, String("d"), {0.0f, 10.0f}, 1.0f, &d);
        FinishParamRegistration();
        // A bare extra would name the constructor's parameter, which has already been moved from;
        // this-> reaches the member that holds the bytes.
        cachedExtra = this->extra;
    }

    bool HasExtraBytes() override { return !extra.empty(); }
    uint32_t GetExtraBytesSize() override { return static_cast<uint32_t>(extra.size()); }
    // Copies as many bytes as GetExtraBytesSize reports, so the buffer must have at least that
    // room.
    void WriteExtraBytes(void* buffer, uint32_t size) override { std::memcpy(buffer, extra.data(), size); }
    // The cached bytes stay as the constructor got them. ReadExtraBytes changes only extra, so the
    // two can differ, and the default state relies on that.
    uint32_t GetCachedExtraBytesSize() override { return static_cast<uint32_t>(cachedExtra.size()); }
    void WriteCachedExtraBytes(void* buffer, uint32_t size) override { std::memcpy(buffer, cachedExtra.data(), size); }
    // Reads every byte it is given, so an overlong length shows under the sanitizers.
    void ReadExtraBytes(const void* buffer, uint32_t size) override
    {
        // Counted so that a test can show that a refused length never got as far as this call.
        ++extraReads;
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        extra.assign(bytes, bytes + size);
    }

    float B() { return GetFloatParamValue(1, 0); }
    bool A() { return GetBoolParamValue(1, 1); }
    uint32_t C() { return GetEnumParamValue(1, 2); }
    float D() { return GetFloatParamValue(1, 3); }

    Bytes extra;
    Bytes cachedExtra;
    int extraReads = 0;

private:
    float b = 0.0f;
    bool a = false;
    uint32_t c = 0;
    float d = 0.0f;
};

Bytes Save(DSP::ElementDispatcher& element)
{
    // Measured first because SaveState accepts only a buffer of exactly the state's size.
    Bytes blob(DSP::Element::GetStateSize(element));
    EXPECT_TRUE(DSP::Element::SaveState(element, blob.data(), static_cast<uint32_t>(blob.size())));
    return blob;
}

Bytes FloatBytes(float value)
{
    Bytes bytes(4);
    // Copies the float's bytes unchanged, in the machine's own byte order, to match what the blob
    // holds.
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class ElementStateTest : public ::testing::Test {
protected:
    DSP::ReferenceElementHost host;
};

TEST_F(ElementStateTest, BlobLayoutOfThreeParameters)
{
    StateElement element(&host);
    element.SetParamValue(1, String("b"), DSP::ElementParamValue(0.75f));
    element.SetParamValue(1, String("a"), DSP::ElementParamValue(false));
    // One byte for the bool a and four for the float b make 5; the 4-byte length of the extra
    // bytes brings the whole state to 9.
    EXPECT_EQ(DSP::Element::GetParamsStateSize(element), 5u);
    ASSERT_EQ(DSP::Element::GetStateSize(element), 9u);
    // a first (name order), then b, then the empty extra-bytes length; c stays out.
    EXPECT_EQ(Save(element), Concat({{0x00}, FloatBytes(0.75f), {0, 0, 0, 0}}));
}

// Names whose bytewise order differs from registration order, alphabetical
// order and case-blind order: the blob follows the bytes.
class MixedNamesElement : public DSP::ElementDispatcher {
public:
    explicit MixedNamesElement(DSP::ElementHost* host)
        : ElementDispatcher(host, String("MixedNames"), 48000.0f, 1, 0, 0, 1)
    {
        AddBoolParam(0, String("\xC3\xA9"), true, &accented); // 0xC3 sorts after every ASCII byte
        AddBoolParam(1, String("a"), false, &lower);
        AddFloatParam(2, String("Z"), {0.0f, 1.0f}, 0.5f, &upper);
        // Not marked with StoreInConfig, so this enum is part of the blob, unlike c in
        // StateElement.
        AddEnumParam(3, String("B"), {0, 9}, 7, nullptr, &first);
        FinishParamRegistration();
    }

private:
    bool accented = false;
    bool lower = false;
    float upper = 0.0f;
    uint32_t first = 0;
};

TEST_F(ElementStateTest, BlobFollowsTheBytewiseOrderOfTheNames)
{
    MixedNamesElement element(&host);
    // "B" (0x42), "Z" (0x5A), "a" (0x61), then the two-byte accented name.
    EXPECT_EQ(Save(element), Concat({{7, 0, 0, 0}, FloatBytes(0.5f), {0x00}, {0x01}, {0, 0, 0, 0}}));
}

TEST_F(ElementStateTest, SaveStateWantsTheExactSize)
{
    StateElement element(&host);
    const Bytes exact = Save(element);

    // The fill value shows whether the byte after the state gets written.
    Bytes larger(exact.size() + 1, 0xEE);
    EXPECT_FALSE(DSP::Element::SaveState(element, larger.data(), static_cast<uint32_t>(larger.size())));
    // With one byte too many the state is still written in full and the spare byte left alone;
    // only the answer is false.
    EXPECT_EQ(Bytes(larger.begin(), larger.end() - 1), exact);
    EXPECT_EQ(larger.back(), 0xEE);

    for (uint32_t size = 0; size < exact.size(); ++size) {
        // One byte more than the size passed on, so data() points at real memory even when size is
        // 0.
        Bytes smaller(size + 1);
        EXPECT_FALSE(DSP::Element::SaveState(element, smaller.data(), size)) << size;
    }
}

TEST_F(ElementStateTest, RoundTripIsBitExact)
{
    StateElement source(&host, true, {1, 2, 3, 4, 5});
    // 0.1 and 9.87654 have no exact binary form, so a detour through rounded text would be likely
    // to show up as a difference.
    source.SetParamValue(1, String("b"), DSP::ElementParamValue(0.1f));
    source.SetParamValue(1, String("a"), DSP::ElementParamValue(false));
    source.SetParamValue(1, String("d"), DSP::ElementParamValue(9.87654f));
    const Bytes blob = Save(source);
    // In order: a, b, d, the length word and the five extra bytes, 18 in all.
    ASSERT_EQ(blob.size(), 1u + 4 + 4 + 4 + 5);

    StateElement target(&host, true);
    const int32_t updates = target.GetUpdateCount();
    ASSERT_TRUE(DSP::Element::LoadState(target, blob.data(), static_cast<uint32_t>(blob.size())));
    // An update opened while loading must be closed again, or the element would stay inside it.
    EXPECT_EQ(target.GetUpdateCount(), updates);
    EXPECT_EQ(target.B(), 0.1f);
    EXPECT_FALSE(target.A());
    EXPECT_EQ(target.D(), 9.87654f);
    EXPECT_EQ(target.extra, (Bytes {1, 2, 3, 4, 5}));
    EXPECT_EQ(Save(target), blob);
    // A tolerance of zero accepts only equal floats, so this also proves that nothing was rounded
    // on the way.
    EXPECT_EQ(DSP::Element::CompareState(target, blob.data(), static_cast<uint32_t>(blob.size()), 0.0f),
              checked_value<bool>(true));
}

TEST_F(ElementStateTest, DefaultStateIsTheBlobOfAFreshElement)
{
    StateElement fresh(&host, true, {9, 8});
    const Bytes freshBlob = Save(fresh);

    StateElement changed(&host, true, {9, 8});
    changed.SetParamValue(1, String("b"), DSP::ElementParamValue(0.9f));
    // Changes the live bytes but not the cached ones. The default state must use the cached {9,
    // 8}: 13 + 2 = 15 bytes, where the live state would need 16.
    changed.extra = {1, 1, 1};
    Bytes defaults(freshBlob.size());
    EXPECT_TRUE(DSP::Element::SaveDefaultState(changed, defaults.data(), static_cast<uint32_t>(defaults.size())));
    EXPECT_EQ(defaults, freshBlob);
}

TEST_F(ElementStateTest, LoadStateIsLenientAboutTheEnds)
{
    StateElement source(&host, false, {7, 7});
    source.SetParamValue(1, String("b"), DSP::ElementParamValue(0.5f));
    source.SetParamValue(1, String("a"), DSP::ElementParamValue(false));
    const Bytes blob = Save(source);

    // A trailing byte: everything is applied, the answer is false.
    {
        StateElement target(&host);
        Bytes longer = blob;
        longer.push_back(0);
        EXPECT_FALSE(DSP::Element::LoadState(target, longer.data(), static_cast<uint32_t>(longer.size())));
        EXPECT_EQ(target.B(), 0.5f);
        EXPECT_FALSE(target.A());
        EXPECT_EQ(target.extra, (Bytes {7, 7}));
    }
    // Ending inside the second value: the first is set, the update count is balanced.
    {
        StateElement target(&host);
        const int32_t updates = target.GetUpdateCount();
        // Of the 3 bytes, a takes the first. The 2 left are too few for the 4-byte b, which keeps
        // its default of 0.25.
        EXPECT_FALSE(DSP::Element::LoadState(target, blob.data(), 3));
        EXPECT_FALSE(target.A());
        EXPECT_EQ(target.B(), 0.25f);
        EXPECT_EQ(target.GetUpdateCount(), updates);
        EXPECT_EQ(target.extraReads, 0);
    }
    // Any non-zero byte reads as true.
    {
        StateElement target(&host);
        // The default is already true, so without this the check below would pass even if the byte
        // were ignored.
        target.SetParamValue(1, String("a"), DSP::ElementParamValue(false));
        Bytes bools = blob;
        bools[0] = 0x80;
        DSP::Element::LoadState(target, bools.data(), static_cast<uint32_t>(bools.size()));
        EXPECT_TRUE(target.A());
    }
}

TEST_F(ElementStateTest, BlobOfAnElementWithOneMoreFloatIsRefused)
{
    StateElement wider(&host, true);
    wider.SetParamValue(1, String("b"), DSP::ElementParamValue(0.125f));
    const Bytes blob = Save(wider); // a, b, d = 1.0, length 0
    ASSERT_EQ(blob.size(), 13u);

    StateElement narrower(&host);
    // After a and b, the narrower element takes the four bytes of d for the length. 1.0f reads as
    // 1065353216, far more than the 4 bytes that remain. The result is no answer at all, which is
    // not the same as unequal.
    EXPECT_FALSE(DSP::Element::CompareState(narrower, blob.data(), static_cast<uint32_t>(blob.size()), 0.0f).IsValid());
    EXPECT_FALSE(DSP::Element::LoadState(narrower, blob.data(), static_cast<uint32_t>(blob.size())));
    EXPECT_EQ(narrower.B(), 0.125f) << "leading shared values stay set";
    EXPECT_EQ(narrower.extraReads, 0) << "1.0f read as the length 1065353216 must not be applied";
}

TEST_F(ElementStateTest, ForgedExtraLengthsNeverReadPastTheBlob)
{
    // After a (1 byte) and b (4 bytes) comes the length word at offset 5. Lengths that
    // wrap a 32-bit sum of position + 4 + length back into range must still be refused.
    const uint32_t lengths[] = {0xFFFFFFFFu, 0xFFFFFFF7u, 0xFFFFFFF8u, 0xFFFFFFF9u, 0x80000000u, 2};
    for (uint32_t length : lengths) {
        // The blob has 10 bytes, the length word ending at 9 and one extra byte after it. With
        // 0xFFFFFFF7 the sum 9 + length wraps to 0, with 0xFFFFFFFF to 8, and both look as if they
        // fit. Length 2 needs 11 bytes and is one too long without wrapping.
        Bytes blob = Concat({{1}, FloatBytes(0.5f), {0, 0, 0, 0}, {0xAB}});
        std::memcpy(blob.data() + 5, &length, 4);
        StateElement element(&host);
        EXPECT_FALSE(DSP::Element::LoadState(element, blob.data(), static_cast<uint32_t>(blob.size()))) << length;
        EXPECT_EQ(element.extraReads, 0) << length;
        EXPECT_FALSE(
            DSP::Element::CompareState(element, blob.data(), static_cast<uint32_t>(blob.size()), 1.0f).IsValid())
            << length;
    }
}

TEST_F(ElementStateTest, CompareState)
{
    StateElement element(&host, false, {1});
    element.SetParamValue(1, String("a"), DSP::ElementParamValue(true));
    // Builds a blob with a true, the given b and a single extra byte; the element below holds the
    // extra byte 1.
    const auto blobWith = [](float b, uint8_t extra) { return Concat({{1}, FloatBytes(b), {1, 0, 0, 0}, {extra}}); };
    struct Case {
        float current;
        float stored;
        uint8_t storedExtra;
        bool equal;
    };
    // The tolerance is 0.001: 0.5005 against 0.5 differs by 0.0005 and passes, 0.502 differs by
    // 0.002 and fails. It covers floats only, so a differing extra byte makes the states unequal
    // even when b is close enough.
    const Case cases[] = {
        {0.5005f, 0.5f, 1, true},
        {0.502f, 0.5f, 1, false},
        {0.5f, 0.5f, 99, false}, // the extra bytes differ
        {0.5005f, 0.5f, 99, false},
    };
    for (const Case& c : cases) {
        element.SetParamValue(1, String("b"), DSP::ElementParamValue(c.current));
        const Bytes blob = blobWith(c.stored, c.storedExtra);
        EXPECT_EQ(DSP::Element::CompareState(element, blob.data(), static_cast<uint32_t>(blob.size()), 0.001f),
                  checked_value<bool>(c.equal))
            << c.current;
    }
    element.SetParamValue(1, String("b"), DSP::ElementParamValue(0.5f));
    const Bytes noExtra = Concat({{1}, FloatBytes(0.5f), {0, 0, 0, 0}});
    // A well-formed blob with other extra bytes is a valid comparison that answers false, not a
    // failed one.
    EXPECT_EQ(DSP::Element::CompareState(element, noExtra.data(), static_cast<uint32_t>(noExtra.size()), 0.001f),
              checked_value<bool>(false))
        << "the element has extra bytes the blob lacks";
    element.SetParamValue(1, String("a"), DSP::ElementParamValue(false));
    const Bytes blob = blobWith(0.5f, 1);
    EXPECT_EQ(DSP::Element::CompareState(element, blob.data(), static_cast<uint32_t>(blob.size()), 0.001f),
              checked_value<bool>(false))
        << "a bool differs";
    // Without its last byte the blob promises one extra byte and has none, so there is no valid
    // answer.
    EXPECT_FALSE(
        DSP::Element::CompareState(element, blob.data(), static_cast<uint32_t>(blob.size() - 1), 0.001f).IsValid());
}

class Visits : public DSP::Element::ParamVisitor {
public:
    void VisitFloat(const String& name, const DSP::ElementParam<float>&) override { Note("f:", name); }
    void VisitBool(const String& name, const DSP::ElementParam<bool>&) override { Note("b:", name); }
    void VisitEnum(const String& name, const DSP::ElementParamEnum&) override { Note("e:", name); }
    // Adds a token such as "b:a " to one string, which then records both the kind and the order of
    // the visits.
    void Note(const char* kind, const String& name) { seen += kind + std::string(name.CStr()) + " "; }
    std::string seen;
};

TEST_F(ElementStateTest, VisitParamsGoesInNameOrder)
{
    StateElement element(&host, true);
    Visits visits;
    DSP::Element::VisitParams(element, visits);
    // c is visited too, although it is kept out of the blob: the visit covers parameters of both
    // kinds of storage.
    EXPECT_EQ(visits.seen, "b:a f:b e:c f:d ");
}

TEST(PersistentParamKeyTest, SlashesBecomeDashes)
{
    // Forward and backward slashes both turn into dashes, while the space in the element's name is
    // kept.
    EXPECT_EQ(DSP::FormatPersistentParamKey(String("Maximizer Element"), String("Float"), String("In/Out\\Gain")),
              String("Params.Maximizer Element.Float.In-Out-Gain"));
}

class PersistentParamsTest : public ElementStateTest {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("VESK_TEST_TMP");
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder_ = std::filesystem::path(tmp ? tmp : "/tmp") / ("element-state-" + std::to_string(::getpid()));
        // An earlier process with the same id may have left its folder behind, and the first test
        // needs an empty store.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        ::setenv("VESK_REGISTRY", (folder_ / "registry.sqlite3").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("VESK_REGISTRY");
        // The store and the elements are local to the test body, so they are already destroyed
        // when their folder is removed.
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

TEST_F(PersistentParamsTest, OnlyPersistenceOneGoesToTheStore)
{
    Util::ConfigFile store(String("SOFTWARE/Tolvane/ElementStateTest"));
    StateElement element(&host);
    // 6 differs from the default 3, so the reset by the empty store can be seen.
    element.SetParamValue(1, String("c"), DSP::ElementParamValue(uint32_t(6)));
    DSP::Element::LoadPersistentParams(String("State/Element"), element, store);
    EXPECT_EQ(element.C(), 3u) << "an empty store resets to the default";

    element.SetParamValue(1, String("c"), DSP::ElementParamValue(uint32_t(5)));
    element.SetParamValue(1, String("b"), DSP::ElementParamValue(0.75f));
    DSP::Element::SavePersistentParams(String("State/Element"), element, store);
    // The slash in the prefix has become a dash in the key, and the value's type is part of the
    // key as well.
    EXPECT_EQ(store.GetInt(String("Params.State-Element.Enum.c"), -1), 5);
    // The fallback -1 comes back although b was changed before saving: b belongs to the blob and
    // is never written here.
    EXPECT_EQ(store.GetFloat(String("Params.State-Element.Float.b"), -1.0f), -1.0f);

    StateElement other(&host);
    DSP::Element::LoadPersistentParams(String("State/Element"), other, store);
    EXPECT_EQ(other.C(), 5u);
    // Still the default, since loading from the store leaves the blob's parameters alone.
    EXPECT_EQ(other.B(), 0.25f);
}

} // namespace
