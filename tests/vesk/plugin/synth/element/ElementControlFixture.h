#pragma once

// A synthesizer element on a reference host, its construction finished as the set
// sees it (notifiers connected and run once), with short ways to set its parameters
// on either side and to look at its voices' and controller's LFOs.

#include "vesk/instrument/LFOGen.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModulationSources.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "dsp/element/ReferenceElementHost.h"

#include <memory>
#include <vector>

namespace ElementControlTest {

using DSP::Vesk::VeskElement;

inline constexpr float kRate = 44100.0f;
inline constexpr int32_t kProcessing = 0;
inline constexpr int32_t kUI = 1;

struct Element {
    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::SynthData> data = std::make_shared<DSP::Vesk::SynthData>();
    // No wavetables needed: the LFOs run without one.
    std::shared_ptr<VeskElement> element = std::make_shared<VeskElement>(&host, kRate, 1, data,
                                                                         [] { return String("/nonexistent/"); });
    std::vector<float> left = std::vector<float>(32), right = std::vector<float>(32);

    Element() { element->RunNotifiersOnce(); }

    VeskElement* operator->() const { return element.get(); }
    // One 32-frame block as the audio side runs it: the queued commands, then the chunk.
    void Block()
    {
        float* channels[] = {left.data(), right.data()};
        DSP::ReferenceElementHost::ProcessCall call(host);
        element->ProcessMainBus(32, channels);
    }
    // A UI edit: the notifier runs at once.
    void Set(const char* id, DSP::ElementParamValue value) { element->SetParamValue(kUI, String(id), value); }
    // Automation: the notifier runs at the next UI poll.
    void SetProcessing(const char* id, DSP::ElementParamValue value)
    {
        element->SetParamValue(kProcessing, String(id), value);
    }
    float Float(int32_t side, const char* id) const
    {
        return std::get<float>(element->GetParamValue(side, String(id)));
    }
    Instrument::LFOGen& VoiceLFO(uint32_t voice, uint32_t n) const
    {
        return *element->GetVoices()[voice]->GetModulationSources()->GetLFO(n);
    }
    Instrument::LFOGen& GlobalLFO(uint32_t n) const
    {
        return *element->GetVoiceController()->GetModulationSources()->GetLFO(n);
    }
    const DSP::Vesk::ModuleInput& Input(const char* module, const char* input) const
    {
        for (const auto& m : element->GetModules())
            if (m->GetName() == String(module))
                return *m->FindInput(String(input));
        throw std::logic_error("no such module");
    }
};

} // namespace ElementControlTest
