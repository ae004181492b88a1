#pragma once

// A set of one small element "Knobs" with a parameter of every kind and scale
// the remapper knows, and a remapper over it whose snapshots a test delivers
// by playing the audio side of its pipe.

#include "vesk/synth/ParamRemapper.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementDispatcher.h"
#include "dsp/element/ReferenceElementHost.h"

#include <cstdint>
#include <memory>

namespace RemapperFixture {

enum Index : uint32_t { kLinear, kLog, kGain, kCubic, kMode, kSwitch, kBipolarLog, kCount };

class Knobs : public DSP::ElementDispatcher {
public:
    explicit Knobs(DSP::ElementHost* host) : ElementDispatcher(host, String("Knobs"), 44100.0f, 1, 0, 0, 1)
    {
        AddFloatParam(kLinear, String("Linear"), {0.0f, 1.0f}, 0.5f, &linear);
        Scale(AddFloatParam(kLog, String("Log"), {0.0f, 100.0f}, 1.0f, &log), 1);
        Scale(AddFloatParam(kGain, String("Gain"), {-80.0f, 12.0f}, 0.0f, &gain), 2);
        Scale(AddFloatParam(kCubic, String("Cubic"), {-1.0f, 8.0f}, 0.0f, &cubic), 3);
        AddEnumParam(kMode, String("Mode"), {0, 3}, 1, nullptr, &mode);
        AddBoolParam(kSwitch, String("Switch"), false, &on);
        Scale(AddFloatParam(kBipolarLog, String("BipolarLog"), {-10.0f, 10.0f}, 0.0f, &bipolarLog), 1);
        FinishParamRegistration();
    }

    float linear = 0, log = 0, gain = 0, cubic = 0, bipolarLog = 0;
    uint32_t mode = 0;
    bool on = false;

private:
    static void Scale(ParamHandle handle, uint32_t type)
    {
        handle.GetInfo().AddProperty(String(DSP::ParamProperty::kScaleType), String("uint"), type);
    }
};

class Set : public DSP::DSPSetImpl {
public:
    explicit Set(DSP::ElementHost* host) : DSPSetImpl(host)
    {
        GetOrCreateElement(String("Knobs"), knobs, 44100.0f, 1,
                           [](DSP::ElementHost* h, float, uint32_t) { return std::make_shared<Knobs>(h); });
    }
    void Configure(float, uint32_t) override {}

    std::shared_ptr<Knobs> knobs;
};

inline String Key(const char* id)
{
    return String("dsp.Knobs.%1").Arg(String(id));
}

struct World {
    explicit World(Util::ConfigFile* settings = nullptr)
        : remapper(
              &set, [](const String& key) { return key.Mid(*key.LastIndexOf('.') + 1); }, settings,
              String("MIDI Param Remapper"), host.GetProcessingLock())
    {
    }

    // The audio side's turn at the pipe, then the UI side's.
    void Deliver()
    {
        {
            Atomic::ScopedLock guard(host.GetProcessingLock());
            remapper.GetPipe().Suspend();
        }
        remapper.ServicePipe();
    }

    DSP::ReferenceElementHost host;
    Set set {&host};
    ParamRemapper remapper;
};

} // namespace RemapperFixture
