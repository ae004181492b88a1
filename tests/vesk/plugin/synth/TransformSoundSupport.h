#pragma once

// The whole synthesizer as an engine drives it: a transform on the plain element host,
// pool samples from WAV files written here, MIDI placed on absolute frames and queued in
// the host block each event falls in, and renders in host blocks of any size.

#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "vesk/meter/MeterResults.h"
#include "vesk/meter/MeterSubscriberSentry.h"
#include "vesk/meter/ModResult.h"
#include "vesk/meter/SimpleStereoLevelResult.h"
#include "vesk/meter/SpectrumMeterResult.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ResourceManager.h"

#include "support/TestHive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace TransformSound {

constexpr float kRate = 44100.0f;
// A chunk boundary whatever the host block of 1, 17, 64 or 4096 frames.
constexpr uint64_t kCommonGrid = 544;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

struct Event {
    uint64_t frame = 0;
    uint32_t word = 0;
};

inline uint32_t Word(uint8_t status, uint8_t d1, uint8_t d2)
{
    return uint32_t(status) << 24 | uint32_t(d1) << 16 | uint32_t(d2) << 8;
}
inline Event NoteOn(uint64_t frame, uint8_t key, uint8_t velocity)
{
    return {frame, Word(0x90, key, velocity)};
}
inline Event NoteOff(uint64_t frame, uint8_t key)
{
    return {frame, Word(0x80, key, 0)};
}
inline Event Pedal(uint64_t frame, bool down)
{
    return {frame, Word(0xB0, 64, down ? 127 : 0)};
}

inline std::vector<float> Sine(double hz, uint32_t frames, double amplitude = 1.0)
{
    std::vector<float> x(frames);
    for (uint32_t i = 0; i < frames; ++i)
        x[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / kRate));
    return x;
}

// The amplitude of a sine of hz in y[begin, begin + count): one DFT bin, exact when the
// window holds whole periods.
inline double ToneAmplitude(const std::vector<float>& y, size_t begin, size_t count, double hz)
{
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += double(y[begin + i]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(i) / kRate);
    return 2.0 * std::abs(sum) / double(count);
}

inline float Peak(const std::vector<float>& y, size_t begin = 0, size_t end = SIZE_MAX)
{
    float peak = 0.0f;
    for (size_t i = begin; i < std::min(end, y.size()); ++i)
        peak = std::max(peak, std::fabs(y[i]));
    return peak;
}

inline bool AllFinite(const Stereo& s)
{
    const auto finite = [](float v) { return std::isfinite(v); };
    return std::all_of(s.left.begin(), s.left.end(), finite) && std::all_of(s.right.begin(), s.right.end(), finite);
}

// The test's own settings hive comes first: the set reads settings while it is built.
class Rig : private TestHive::Private {
public:
    Rig() : transform_(nullptr, nullptr, &host_, 0, {}, {}, UI::MakeEditorObjects)
    {
        // No host block yet, so what is posted before the first render runs at once.
        transform_.ReserveMIDI(4096);
        words_.reserve(4096);
        offsets_.reserve(4096);
    }

    static void LoadResources() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }

    DSP::VeskTransform& Transform() { return transform_; }
    DSP::ReferenceElementHost& Host() { return host_; }
    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(transform_.GetDSPSet()->GetContents());
    }
    DSP::Vesk::VeskElement& Vesk() { return *Contents().GetVeskElement(); }
    DSP::Element& Element(const char* name) { return *transform_.GetDSPSet()->GetElement(String(name)); }

    // A parameter set from the UI side, as an editor does.
    void Set(const char* element, const char* param, const DSP::ElementParamValue& value)
    {
        Element(element).SetParamValue(1, String(param), value);
    }
    void SetSynth(const std::string& param, const DSP::ElementParamValue& value)
    {
        Vesk().SetParamValue(1, String(param.c_str()), value);
    }

    // The modulation graph without a connection (the default patch routes an envelope into
    // the master gain); the modules registered when nobody has yet. UI side.
    DSP::Vesk::ModulationRouter& UnroutedGraph()
    {
        DSP::Vesk::ModulationRouter& router = Vesk().GetModulationRouter();
        if (router.GetVertices().empty())
            for (const auto& module : Vesk().GetModules())
                router.AddModule(module);
        router.DisconnectAll();
        router.Commit();
        return router;
    }

    // Pool n plays the whole clip, at the engine's rate.
    bool LoadPool(uint32_t n, const SampleTest::Channels& x)
    {
        auto clip = SampleTest::MakeClip(folder_, x, uint32_t(kRate), "pool" + std::to_string(n) + ".wav");
        auto sample = std::make_shared<DSP::Vesk::Sample>();
        if (!clip || !sample->Build(1, clip, nullptr, kRate, kRate, 4.0, nullptr))
            return false;
        Vesk().SetPoolClip(n, clip);
        Vesk().SetPoolSample(n, sample);
        return true;
    }

    // Every meter of every element listened to, as an open editor does.
    void ListenToAllMeters()
    {
        for (const auto& [name, element] : transform_.GetDSPSet()->GetElements())
            for (const auto& [key, delegate] : element->GetMeterDelegates())
                Listen<MeterResults::ModResult>(delegate.get()) ||
                    Listen<MeterResults::SimpleStereoLevelResult>(delegate.get()) ||
                    Listen<DSP::Meter::TraceResult>(delegate.get()) ||
                    Listen<DSP::Meter::SingleValueResult>(delegate.get()) ||
                    Listen<DSP::Meter::SpectrumMeter::SpectrumMeterResult>(delegate.get());
    }
    size_t CountListenedMeters() const { return sentries_.size(); }

    // One host block of frames, with the events due in it queued first (frames counted from
    // the start of the render).
    void Block(uint32_t frames, float* left, float* right, const std::vector<Event>& events)
    {
        words_.clear();
        offsets_.clear();
        for (; nextEvent_ < events.size() && events[nextEvent_].frame < position_ + frames; ++nextEvent_) {
            words_.push_back(events[nextEvent_].word);
            offsets_.push_back(uint32_t(events[nextEvent_].frame - position_));
        }
        if (!words_.empty())
            transform_.QueueMIDI(uint32_t(words_.size()), words_.data(), offsets_.data());
        float* channels[] = {left, right};
        DSP::ReferenceElementHost::ProcessCall call(host_);
        transform_.Process(frames, channels);
        position_ += frames;
    }

    // frames in host blocks of block frames; events sorted by frame, counted from this
    // render's start.
    Stereo Render(uint64_t frames, uint32_t block, const std::vector<Event>& events = {})
    {
        StartRender();
        Stereo out {std::vector<float>(frames), std::vector<float>(frames)};
        for (uint64_t done = 0; done < frames;) {
            const uint32_t n = uint32_t(std::min<uint64_t>(block, frames - done));
            Block(n, out.left.data() + done, out.right.data() + done, events);
            done += n;
        }
        return out;
    }

    // Counts Block's frames and events from here.
    void StartRender()
    {
        position_ = 0;
        nextEvent_ = 0;
    }

private:
    template <typename T> bool Listen(DSP::Meter::MeterResultDelegateBase* base)
    {
        auto* delegate = dynamic_cast<DSP::Meter::MeterResultDelegate<T>*>(base);
        if (delegate)
            sentries_.push_back(DSP::Meter::MeterSubscriberSentry<T>::Create(delegate));
        return delegate != nullptr;
    }

    FileTestSupport::ScratchFolder folder_;
    DSP::ReferenceElementHost host_;
    DSP::VeskTransform transform_;
    std::vector<std::shared_ptr<void>> sentries_;
    std::vector<uint32_t> words_;
    std::vector<uint32_t> offsets_;
    uint64_t position_ = 0;
    size_t nextEvent_ = 0;
};

} // namespace TransformSound
