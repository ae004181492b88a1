/*
 * Checks how a parameter list is built from a tab-separated table and searched afterwards. Build
 * resolves each row against a set of test elements: three columns give entries in row order, seven
 * columns also set persistence and categories and order the entries by host index. Building again
 * replaces the previous list. Lookups go by element pointer and ID or by element key and ID, and
 * the saved parameters can be written out as a table that Build accepts.
 */
#include "plugincore/preset/ParamSetImpl.h"

#include "frameworks/plugincore/preset/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

class ParamSetImplTest : public ::testing::Test {
protected:
    void Build(const std::string& table) { params.Build(set, table.data(), table.size()); }

    // "name=id" per entry; an entry without a parameter would show as "name=-".
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> out;
        for (const DSP::ParamSetEntry& entry : params.GetEntries()) {
            // Each entry holds a variant of typed parameters, so a generic lambda reads the name
            // and the binding whatever the type.
            const String id = std::visit([](const auto& p) { return p.GetName(); }, entry.param);
            const bool bound = std::visit([](const auto& p) { return p.GetImpl() != nullptr; }, entry.param);
            out.push_back(std::string(entry.displayName.CStr()) + "=" +
                          (bound ? std::string(id.CStr()) : std::string("-")));
        }
        return out;
    }

    // The element has to exist in the set, as the lookup result is used unchecked.
    int32_t Persistence(const char* element, const char* id)
    {
        return set.GetElement(String(element))->GetParamInfo(String(id)).persistence;
    }

    PresetTest::TestSet set;
    DSP::ParamSetImpl params;
};

TEST_F(ParamSetImplTest, ThreeColumnRowsThatNameNoParameterAreSkippedAndLaterRowsMoveUp)
{
    // Names match exactly: neither the trailing blank in the second row nor the lower-case gain in
    // the third is forgiven. The fourth row names a real parameter but has no display name, and it
    // is dropped as well. Mix, the sixth row, therefore lands at position 1.
    Build("Gain\tSynth\tGain\r\n"
          "Bad element\tSynth \tGain\r\n"
          "Bad id\tSynth\tgain\r\n"
          "\tSynth\tMode\r\n"
          "Both empty\t\t\r\n"
          "Mix\tFx\tMix\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string> {"Gain=Gain", "Mix=Mix"}));
    EXPECT_EQ(params.GetEntries()[0].valueA, 0u);

    // A rebuild starts from an empty list.
    Build("Mode\tSynth\tMode\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string> {"Mode=Mode"}));
}

TEST_F(ParamSetImplTest, TablesOfAnotherWidthOrMalformedGiveNoEntries)
{
    for (const std::string& table :
         {std::string("a\tb\tc\td\r\n"), std::string("a\tb\tc\r\nd\te\r\n"), std::string("a\tb\r\n"), std::string()}) {
        // Fills the list first, so an empty result proves that the refused table cleared it.
        Build("Gain\tSynth\tGain\r\n");
        Build(table);
        EXPECT_TRUE(params.GetEntries().empty()) << table;
    }
}

TEST_F(ParamSetImplTest, SevenColumnsOrderByHostIndexAndSetPersistenceAndCategories)
{
    // The columns are element, ID, kind, persistence, host index, display name and category. Host
    // indices 2, 5 and 9 put Mode before Gain and Mix, whatever the row order. On has no host
    // index, so it is not listed, yet its category is still recorded. The ExtraBytes rows set the
    // category of an element and add no entry, even with host index 1. Ghost is not in the set and
    // is passed over.
    Build("Synth\tGain\tFloat\t0\t5\tGain\tMain\r\n"
          "Synth\tMode\tEnum\t2\t2\tMode\t\r\n"
          "Fx\tMix\tFloat\t1\t9\tMix\tEffects\r\n"
          "Synth\tCutoff\tFloat\t1\tx\tCutoff\tMain\r\n"
          "Synth\tOn\tBool\tnone\t\t\tMain\r\n"
          "Synth\t\tExtraBytes\t0\t1\tBytes\tMain\r\n"
          "Fx\t\tExtraBytes\t0\t\t\t\r\n"
          "Ghost\tX\tFloat\t0\t3\tGhost\tMain\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string> {"Mode=Mode", "Gain=Gain", "Mix=Mix"}));
    EXPECT_EQ(Persistence("Synth", "Gain"), 0);
    EXPECT_EQ(Persistence("Synth", "Mode"), 2);
    EXPECT_EQ(Persistence("Fx", "Mix"), 1);
    EXPECT_EQ(Persistence("Synth", "On"), 0) << "an unparsable mode is 0";
    // A host index that is not a number leaves the whole record alone.
    EXPECT_EQ(Persistence("Synth", "Cutoff"), 0);
    EXPECT_FALSE(set.metadata.HasParamCategory(String("Synth"), String("Cutoff")));

    EXPECT_EQ(*set.metadata.GetParamCategory(String("Synth"), String("Gain")), "Main");
    // A row with an empty category leaves a record without a value, which differs from Cutoff,
    // which has no record at all.
    EXPECT_TRUE(set.metadata.HasParamCategory(String("Synth"), String("Mode")));
    EXPECT_FALSE(set.metadata.GetParamCategory(String("Synth"), String("Mode")));
    EXPECT_EQ(*set.metadata.GetParamCategory(String("Synth"), String("On")), "Main");
    EXPECT_EQ(*set.metadata.GetElementCategory(String("Synth")), "Main");
    // An empty category: no extra bytes in presets for it.
    EXPECT_TRUE(set.metadata.HasElementCategory(String("Fx")));
    EXPECT_FALSE(set.metadata.GetElementCategory(String("Fx")));
}

TEST_F(ParamSetImplTest, IndexOfAnswersTheFirstPosition)
{
    // Rows A and C name the same parameter, so position 0 is expected and not 2.
    Build("A\tSynth\tMode\r\nB\tFx\tMix\r\nC\tSynth\tMode\r\nD\tNobody\tX\r\n");
    EXPECT_EQ(params.IndexOf(set.synth.get(), String("Mode")), checked_value<unsigned>(0u));
    EXPECT_EQ(params.IndexOf(set.fx.get(), String("Mix")), checked_value<unsigned>(1u));
    EXPECT_FALSE(params.IndexOf(set.fx.get(), String("Mode")));
    EXPECT_FALSE(params.IndexOf(nullptr, String()));
}

// The synthesizer element under a key of the set that is not its own name, as product
// elements are kept.
class RenamedSet : public DSP::DSPSetImpl {
public:
    // Shares the element and the host of the other set, which must therefore outlive this one.
    explicit RenamedSet(PresetTest::TestSet& from) : DSPSetImpl(&from.host)
    {
        AddElement(String("Synth Element"), from.synth);
    }
    void Configure(float, uint32_t) override {}
};

TEST_F(ParamSetImplTest, FindParamAnswersTheFirstPositionByElementKeyAndId)
{
    // "D" names no parameter and leaves no entry, so "E" comes fourth.
    Build("A\tSynth\tMode\r\nB\tFx\tMix\r\nC\tSynth\tMode\r\nD\tNobody\tX\r\nE\tSynth\tGain\r\n");
    RenamedSet renamed(set);
    DSP::ParamSetImpl keyed;
    const std::string table = "F\tSynth Element\tCutoff\r\n";
    keyed.Build(renamed, table.data(), table.size());
    // The cases hold references to both lists. Cutoff exists in the set but not in the first
    // table, so it is not found there; in the second it answers only to the key Synth Element, not
    // to the element's own name.
    const struct {
        const DSP::ParamSetBase& params;
        const char* element;
        const char* id;
        std::optional<unsigned> expected;
    } cases[] = {
        {params, "Synth", "Mode", 0u},
        {params, "Fx", "Mix", 1u},
        {params, "Synth", "Gain", 3u},
        {params, "Fx", "Mode", std::nullopt},
        {params, "Nobody", "X", std::nullopt},
        {params, "", "", std::nullopt},
        {params, "synth", "Mode", std::nullopt},
        {params, "Synth", "mode", std::nullopt},
        {params, "Synth", "Cutoff", std::nullopt},
        {keyed, "Synth Element", "Cutoff", 0u},
        {keyed, "Synth", "Cutoff", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + "." + c.id);
        EXPECT_EQ(c.params.FindParam(String(c.element), String(c.id)), c.expected);
    }
}

TEST_F(ParamSetImplTest, ListsSavedParamsAsAThreeColumnTableThatBuildsAgain)
{
    // The leading character shows that the listing is appended to what the buffer already holds;
    // the rebuild below skips it by starting one byte in.
    std::vector<uint8_t> out {'>'};
    DSP::ParamSetImpl::ListSavedParams(out, set);
    const std::string text(out.begin(), out.end());
    EXPECT_EQ(text, ">Fx: Mix\tFx\tMix\r\n"
                    "Synth: Cutoff\tSynth\tCutoff\r\n"
                    "Synth: Gain\tSynth\tGain\r\n"
                    "Synth: Mode\tSynth\tMode\r\n"
                    "Synth: On\tSynth\tOn\r\n");
    params.Build(set, out.data() + 1, out.size() - 1);
    EXPECT_EQ(params.GetEntries().size(), 5u);
}

} // namespace
