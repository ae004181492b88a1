/*
 * Checks which parameters end up in the human-readable maps, one map each for floats, bools and
 * enum names. An element registers parameters with different persistence, a test changes some
 * through SetParamValue, and Fill gathers the result into the fixture's maps. A parameter is
 * listed only if it is saved in presets and differs from its default. The last test drives the
 * visitor directly instead of going through the element.
 */
#include "dsp/element/HumanReadableParamVisitor.h"

#include "dsp/element/ElementDispatcher.h"
#include "dsp/element/ReferenceElementHost.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Floats = std::map<String, float>;
using Bools = std::map<String, bool>;
using Texts = std::map<String, String>;

constexpr int32_t kUI = 1;

// One parameter of each type saved in presets, and beside them parameters kept
// in the settings store (persistence 1) and saved nowhere (persistence 2).
class ListedElement : public DSP::ElementDispatcher {
public:
    explicit ListedElement(DSP::ElementHost* host) : ElementDispatcher(host, String("Element"), 48000.0f, 1, 0, 0, 1)
    {
        // Static because the parameters are given a pointer to this array, which must stay valid
        // after the constructor returns. The three names serve the range 1 to 3, so value 1 is
        // "Soft".
        static const char* const modes[] = {"Soft", "Hard", "Clip"};
        AddFloatParam(0, String("Gain"), {-100.0f, 6.0f}, -8.0f, &gain);
        AddBoolParam(1, String("On"), true, &on);
        AddEnumParam(2, String("Mode"), {1, 3}, 2, modes, &mode);
        // Registered without names, for the test of an enum that has none.
        AddEnumParam(3, String("Steps"), {0, 9}, 4, nullptr, &steps);
        AddFloatParam(4, String("Zoom"), {1.0f, 8.0f}, 1.0f, &zoom).StoreInConfig();
        AddBoolParam(5, String("Tips"), true, &tips).StoreInConfig();
        AddEnumParam(6, String("Theme"), {1, 3}, 1, modes, &theme).StoreInConfig();
        AddBoolParam(7, String("Solo"), false, &solo).MakeTransient();
        // Comes last, after all the parameters have been added.
        FinishParamRegistration();
    }

    float gain = 0.0f;
    bool on = false;
    uint32_t mode = 0;
    uint32_t steps = 0;
    float zoom = 0.0f;
    bool tips = false;
    uint32_t theme = 0;
    bool solo = false;
};

struct HumanReadableParams : ::testing::Test {
    void Fill(DSP::ElementImpl& element) { element.FillHumanReadableParams(floats, bools, texts); }

    // Declared ahead of element, which takes its address: members are built in this order and
    // destroyed in reverse, so the host outlives the element.
    DSP::ReferenceElementHost host;
    ListedElement element {&host};
    Floats floats;
    Bools bools;
    Texts texts;
};

TEST_F(HumanReadableParams, AllAtTheirDefaultsListsNothing)
{
    Fill(element);
    EXPECT_TRUE(floats.empty());
    EXPECT_TRUE(bools.empty());
    EXPECT_TRUE(texts.empty());
}

TEST_F(HumanReadableParams, ChangedPresetParametersAreListedByTypeAndTheRestLeftOut)
{
    element.SetParamValue(kUI, String("Gain"), DSP::ElementParamValue(-3.5f));
    element.SetParamValue(kUI, String("On"), DSP::ElementParamValue(false));
    // The range starts at 1, so value 3 picks the third name, "Clip".
    element.SetParamValue(kUI, String("Mode"), DSP::ElementParamValue(uint32_t(3)));
    // Neither kept in the settings store nor saved nowhere is ever listed.
    element.SetParamValue(kUI, String("Zoom"), DSP::ElementParamValue(4.0f));
    // Like the others in this group, this differs from its default, so its absence below can only
    // come from its persistence.
    element.SetParamValue(kUI, String("Tips"), DSP::ElementParamValue(false));
    element.SetParamValue(kUI, String("Theme"), DSP::ElementParamValue(uint32_t(2)));
    element.SetParamValue(kUI, String("Solo"), DSP::ElementParamValue(true));

    Fill(element);
    EXPECT_EQ(floats, (Floats {{String("Gain"), -3.5f}}));
    EXPECT_EQ(bools, (Bools {{String("On"), false}}));
    EXPECT_EQ(texts, (Texts {{String("Mode"), String("Clip")}}));

    // Back at the default, a parameter drops out again.
    element.SetParamValue(kUI, String("Gain"), DSP::ElementParamValue(-8.0f));
    // Emptied so that the checks see this fill alone; a leftover Gain entry would hide that the
    // parameter dropped out.
    floats.clear();
    bools.clear();
    texts.clear();
    Fill(element);
    EXPECT_TRUE(floats.empty());
    // On and Mode are still away from their defaults.
    EXPECT_EQ(bools.size(), 1u);
    EXPECT_EQ(texts.size(), 1u);
}

TEST_F(HumanReadableParams, AnEnumWithoutNamesIsListedWithTheEmptyName)
{
    // 7 differs from the default 4, so the parameter is listed although it has no text to show.
    element.SetParamValue(kUI, String("Steps"), DSP::ElementParamValue(uint32_t(7)));
    Fill(element);
    EXPECT_EQ(texts, (Texts {{String("Steps"), String()}}));
}

TEST_F(HumanReadableParams, TheVisitorAddsToWhatTheMapsHold)
{
    floats[String("Other")] = 1.0f;
    // Zero is an ordinary change here, as the default is -8.
    element.SetParamValue(kUI, String("Gain"), DSP::ElementParamValue(0.0f));
    DSP::HumanReadableParamVisitor visitor(floats, bools, texts);
    DSP::Element::VisitParams(element, visitor);
    EXPECT_EQ(floats, (Floats {{String("Gain"), 0.0f}, {String("Other"), 1.0f}}));
}

} // namespace
