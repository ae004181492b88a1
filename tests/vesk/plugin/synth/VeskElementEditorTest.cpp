/*
 * Checks that OnControllerSeen and OnMacroChanged carry values set on the audio side over to the
 * UI side before they fire their signals. In the parameter calls, 0 names the audio side and 1 the
 * UI side. SeenBy writes on the first, triggers a reaction and reads on the second from inside the
 * signal handlers.
 */
#include "vesk/synth/VeskElement.h"

#include "vesk/effects/EffectsCanopy.h"
#include "vesk/synth/Global.h"
#include "vesk/synth/SynthData.h"

#include "dsp/ReferenceElementHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using DSP::Vesk::VeskElement;

class VeskElementEditorTest : public ::testing::Test {
protected:
    // The element is built first, over data that is still empty; the canopy, the global element
    // and the link back to the element are filled in afterwards.
    VeskElementEditorTest()
    {
        data->canopy = std::make_shared<DSP::Vesk::EffectsCanopy>(&host, 44100.0f, 1);
        data->globalElement = std::make_shared<DSP::Vesk::Global>(&host, 44100.0f, 1);
        data->vesk = element;
    }

    // What the listeners see of values the audio side set before the reaction ran.
    std::vector<float> SeenBy(const std::function<void()>& react)
    {
        element->SetParamValue(0, String("Master_Gain"), DSP::ElementParamValue(-6.0f));
        data->canopy->SetParamValue(0, String("Delay_TimeLeft"), DSP::ElementParamValue(750.0f));
        std::vector<float> seen;
        // Reads at the moment the signal fires, so a refresh that came only after the signal would
        // leave old values in the list.
        auto record = [&] {
            seen.push_back(std::get<float>(element->GetParamValue(1, String("Master_Gain"))));
            seen.push_back(std::get<float>(data->canopy->GetParamValue(1, String("Delay_TimeLeft"))));
        };
        // Scoped connections, because the handlers capture locals of this function and must be
        // gone when it returns.
        boost::signals2::scoped_connection a = element->GetControllerSeenSignal().connect([&](uint32_t) { record(); });
        boost::signals2::scoped_connection b = element->GetMacroChangedSignal().connect(record);
        react();
        return seen;
    }

    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::SynthData> data = std::make_shared<DSP::Vesk::SynthData>();
    std::shared_ptr<VeskElement> element = std::make_shared<VeskElement>(&host, 44100.0f, 1, data);
};

TEST_F(VeskElementEditorTest, ReactionsRefreshTheElementsBeforeSignalling)
{
    // One pair of values means one signal: a reaction that fired both signals would record four.
    const std::vector<float> expected{-6.0f, 750.0f};
    EXPECT_EQ(SeenBy([&] { element->OnControllerSeen(7); }), expected);
    EXPECT_EQ(SeenBy([&] { element->OnMacroChanged(); }), expected);
}

TEST_F(VeskElementEditorTest, ControllerSeenCarriesTheControllerNumber)
{
    std::vector<uint32_t> seen;
    element->GetControllerSeenSignal().connect([&](uint32_t controller) { seen.push_back(controller); });
    element->OnControllerSeen(74);
    // Zero is a controller number like any other and must be signalled too.
    element->OnControllerSeen(0);
    EXPECT_EQ(seen, (std::vector<uint32_t>{74, 0}));
}

TEST_F(VeskElementEditorTest, ReactionsWithoutCanopyOrGlobalStillSignal)
{
    data->canopy.reset();
    data->globalElement.reset();
    int fired = 0;
    element->GetMacroChangedSignal().connect([&] { ++fired; });
    element->OnMacroChanged();
    EXPECT_EQ(fired, 1);
}

} // namespace
