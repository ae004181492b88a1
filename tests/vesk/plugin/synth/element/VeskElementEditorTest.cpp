/*
 * Checks what the editor gets from the element: reactions that refresh UI-side parameter values
 * before signalling, and the proxy interface for LFO wavetables, meters and tempo. Parameter side
 * 0 is the processing copy and side 1 the copy the editor reads, so a value written to 0 and read
 * from 1 proves a refresh took place. The wavetable tests load files from a scratch folder, then
 * call ServiceUICommands() before they look at the LFOs of the voice controller and the voices.
 */
#include "vesk/synth/element/VeskElement.h"

#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/Global.h"
#include "vesk/synth/SynthData.h"

#include "vesk/instrument/LFOGen.h"
#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/ModResult.h"
#include "vesk/plugin/instrument/WavetableTestSupport.h"
#include "vesk/synth/modulation/ModulationSources.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "dsp/element/ReferenceElementHost.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using DSP::Vesk::VeskElement;

// Sets up an element together with the canopy and global element that its reactions also refresh.
// No audio runs, so the tests call the reactions directly.
class VeskElementEditorTest : public ::testing::Test {
protected:
    VeskElementEditorTest()
    {
        data->canopy = std::make_shared<DSP::Vesk::EffectsCanopy>(&host, 44100.0f, 1);
        data->globalElement = std::make_shared<DSP::Vesk::Global>(&host, 44100.0f, 1);
        data->vesk = element;
    }

    // What the listeners see of values the audio side set before the reaction ran.
    std::vector<float> SeenBy(const std::function<void()>& react)
    {
        // Written to side 0 only. The listeners read side 1, so they find these values only if the
        // reaction copied them over before it signalled.
        element->SetParamValue(0, String("Master_Gain"), DSP::ElementParamValue(-6.0f));
        data->canopy->SetParamValue(0, String("Delay_TimeLeft"), DSP::ElementParamValue(750.0f));
        std::vector<float> seen;
        // Shared by both signals: each firing appends one pair, the element's gain and then the
        // canopy's delay time.
        auto record = [&] {
            seen.push_back(std::get<float>(element->GetParamValue(1, String("Master_Gain"))));
            seen.push_back(std::get<float>(data->canopy->GetParamValue(1, String("Delay_TimeLeft"))));
        };
        // Scoped, because the listeners refer to the local vector: both connections end before it
        // is destroyed, while the element and its signals live on.
        boost::signals2::scoped_connection a = element->GetControllerSeenSignal().connect([&](uint32_t) { record(); });
        boost::signals2::scoped_connection b = element->GetMacroChangedSignal().connect(record);
        react();
        return seen;
    }

    // Declaration order matters: the element takes the host's address and the data in its
    // initializer, so both must come before it, and they are destroyed after it.
    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::SynthData> data = std::make_shared<DSP::Vesk::SynthData>();
    std::shared_ptr<VeskElement> element = std::make_shared<VeskElement>(&host, 44100.0f, 1, data);
};

TEST_F(VeskElementEditorTest, ReactionsRefreshTheElementsBeforeSignalling)
{
    // Exactly one pair: a reaction that signalled twice, or fired the other signal as well, would
    // append more values and fail the comparison.
    const std::vector<float> expected {-6.0f, 750.0f};
    EXPECT_EQ(SeenBy([&] { element->OnControllerSeen(7); }), expected);
    EXPECT_EQ(SeenBy([&] { element->OnMacroChanged(); }), expected);
}

TEST_F(VeskElementEditorTest, ControllerSeenCarriesTheControllerNumber)
{
    std::vector<uint32_t> seen;
    element->GetControllerSeenSignal().connect([&](uint32_t controller) { seen.push_back(controller); });
    element->OnControllerSeen(74);
    // Zero is a controller number like the others and must not be taken for "none".
    element->OnControllerSeen(0);
    EXPECT_EQ(seen, (std::vector<uint32_t> {74, 0}));
}

TEST_F(VeskElementEditorTest, ReactionsWithoutCanopyOrGlobalStillSignal)
{
    // Both are optional for the reaction: it has to pass over the empty pointers and still reach
    // its signal.
    data->canopy.reset();
    data->globalElement.reset();
    int fired = 0;
    element->GetMacroChangedSignal().connect([&] { ++fired; });
    element->OnMacroChanged();
    EXPECT_EQ(fired, 1);
}

// The editor interface over wavetables found in a folder of the test's own.
class VeskElementProxyTest : public VeskElementEditorTest {
protected:
    VeskElementProxyTest()
    {
        // A small valid table under a known name; the tests that need a load to fail use names
        // that were never put into the folder.
        folder.Put("Good.wavetable", WavetableTest::FileBytes(Instrument::Wavetable::kMagic, 4, {0, 1, 0, -1}));
        // Replaces the base fixture's element with one that asks this callback for its wavetable
        // folder. The path ends in a slash.
        element = std::make_shared<VeskElement>(&host, 44100.0f, 1, data,
                                                [this] { return String((folder.path.string() + "/").c_str()); });
        // Connected after the replacement, since the signal belongs to the element object and a
        // connection to the earlier one would hear nothing.
        changed = element->GetLFOWavetableChangedSignal().connect([this](uint32_t lfo) { fired.push_back(lfo); });
    }

    ScratchFolder folder {"vesk-proxy"};
    std::vector<uint32_t> fired;
    // Declared after the vector its listener writes to, so it disconnects first; the element
    // itself belongs to the base class and outlives both.
    boost::signals2::scoped_connection changed;
};

TEST_F(VeskElementProxyTest, FailedLoadKeepsTheNameAndMarksItMissing)
{
    // Called through the base interface, as that is the view of the element under test.
    DSP::Vesk::VeskElementProxy& proxy = *element;
    EXPECT_FALSE(proxy.SetLFOWavetable(String("Nowhere.wavetable"), 2));
    EXPECT_EQ(proxy.GetLFOWavetableName(2), String("Nowhere.wavetable"));
    EXPECT_TRUE(proxy.IsLFOWavetableMissing(2));
    EXPECT_EQ(proxy.GetLFOWavetable(2), nullptr);

    EXPECT_TRUE(proxy.SetLFOWavetable(String("Good.wavetable"), 2));
    EXPECT_FALSE(proxy.IsLFOWavetableMissing(2));
    EXPECT_NE(proxy.GetLFOWavetable(2), nullptr);
    // Asking twice gives the same object, so a lookup does not load the file anew.
    EXPECT_EQ(proxy.GetLFOWavetable(2), proxy.GetLFOWavetable(2));
    // The failed load signals too, because the name and the missing mark changed with it.
    EXPECT_EQ(fired, (std::vector<uint32_t> {2, 2}));
    // LFO 0 was not touched and keeps its default name.
    EXPECT_EQ(proxy.GetLFOWavetableName(0), String("Analog/Sines.wavetable"));
}

TEST_F(VeskElementProxyTest, LFOFiveAndUpAnswersEmpty)
{
    DSP::Vesk::VeskElementProxy& proxy = *element;
    // LFOs run from 0 to 4, so 5 is the first index out of range. The file exists, so the refusal
    // is due to the index alone, and unlike a failed load it signals nothing.
    EXPECT_FALSE(proxy.SetLFOWavetable(String("Good.wavetable"), 5));
    EXPECT_TRUE(fired.empty());
    for (uint32_t lfo : {5u, 6u, 1000u}) {
        EXPECT_TRUE(proxy.GetLFOWavetableName(lfo).IsEmpty());
        EXPECT_FALSE(proxy.IsLFOWavetableMissing(lfo));
        EXPECT_EQ(proxy.GetLFOWavetable(lfo), nullptr);
    }
}

TEST_F(VeskElementProxyTest, MeterDelegatesByKey)
{
    DSP::Vesk::VeskElementProxy& proxy = *element;
    const auto rate = proxy.GetModMeterDelegate(String("LFO1_Rate"));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->GetMeterName(), String("LFO1_Rate"));
    EXPECT_EQ(proxy.GetModMeterDelegate(String("Filter_Cutoff"))->GetMeterName(), String("Filter_Cutoff"));
    // An unknown key throws instead of returning null, so callers need a key that exists.
    EXPECT_THROW(proxy.GetModMeterDelegate(String("LFO9_Rate")), std::out_of_range);
    EXPECT_THROW(proxy.GetModMeterDelegate(String("")), std::out_of_range);
    // min(512000 / result size, 4096) results each.
    EXPECT_EQ(rate->GetManager().GetCount(), 4096u);
}

TEST_F(VeskElementProxyTest, TempoIsTheElementsStoredTempo)
{
    DSP::Vesk::VeskElementProxy& proxy = *element;
    // Until a tempo is set the answer is an empty value, not a default number.
    EXPECT_FALSE(proxy.GetTempo().IsValid());
    element->SetTempo(128.0);
    EXPECT_EQ(proxy.GetTempo().ValueOr(0.0), 128.0);
}

TEST_F(VeskElementProxyTest, SampleAndHoldIsFoundInAnyLetterCase)
{
    struct Case {
        const char* name;
        bool sampleAndHold;
    };
    // The match is a substring in any letter case, as the second name shows, but the ampersand is
    // required: "and" does not count.
    const Case cases[] = {
        {"Sample & Hold.wavetable", true}, {"my sample & hold 2.wavetable", true},
        {"SAMPLE & HOLD.wavetable", true}, {"Sample and Hold.wavetable", false},
        {"Good.wavetable", false},
    };
    // Each file gets the same bytes, so only its name can decide whether the LFO turns random.
    const auto table = WavetableTest::FileBytes(Instrument::Wavetable::kMagic, 4, {0, 1, 0, -1});
    for (const Case& c : cases) {
        folder.Put(c.name, table);
        ASSERT_TRUE(element->SetLFOWavetable(String(c.name), 3)) << c.name;
        // Loading alone does not settle the LFOs; this pass has to come before they are inspected.
        element->ServiceUICommands();
        const auto lfo = [&](const DSP::Vesk::ModulationSources& sources) { return sources.GetLFO(3); };
        EXPECT_EQ(lfo(*element->GetVoiceController()->GetModulationSources())->IsRandom(), c.sampleAndHold) << c.name;
        // Every voice has modulation sources of its own beside the voice controller's, and a
        // change must reach them all.
        for (DSP::Vesk::VeskVoice* voice : element->GetVoices()) {
            EXPECT_EQ(lfo(*voice->GetModulationSources())->IsRandom(), c.sampleAndHold) << c.name;
            EXPECT_EQ(lfo(*voice->GetModulationSources())->GetWavetable(), element->GetLFOWavetable(3)) << c.name;
        }
    }
}

TEST_F(VeskElementProxyTest, AMissingWavetableLeavesTheLFOsWithout)
{
    const auto lfo0 = [](const DSP::Vesk::ModulationSources& sources) { return sources.GetLFO(0); };
    // Starts from a loaded table, so that its removal can be seen.
    ASSERT_TRUE(element->SetLFOWavetable(String("Good.wavetable"), 0));
    element->ServiceUICommands();
    ASSERT_TRUE(lfo0(*element->GetVoices().back()->GetModulationSources())->HasWavetable());
    // A failed load takes the old table away from the LFOs instead of leaving it playing under the
    // new name.
    EXPECT_FALSE(element->SetLFOWavetable(String("Gone.wavetable"), 0));
    element->ServiceUICommands();
    EXPECT_FALSE(lfo0(*element->GetVoiceController()->GetModulationSources())->HasWavetable());
    for (DSP::Vesk::VeskVoice* voice : element->GetVoices())
        EXPECT_FALSE(lfo0(*voice->GetModulationSources())->HasWavetable());
}

} // namespace
