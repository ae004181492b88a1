#pragma once

// The voice engine as the element drives it: shared synth data, the builder's 32 voices of four
// players, the controller, and a MIDI dispatcher delivering into it in 32-frame chunks. Pool
// samples are built through Sample::Build from WAV files the test writes.

#include "vesk/plugin/instrument/WavetableTestSupport.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "dsp/selection/Region.h"
#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/modulation/ModulationSources.h"
#include "vesk/synth/voices/PanTable.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceBuilder.h"
#include "vesk/synth/voices/VeskVoiceController.h"
#include "vesk/timestretch/TarshResampler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace VoiceEngineTest {

constexpr float kRate = 44100.0f;
constexpr uint32_t kChunk = 32;

inline std::vector<float> Sine(double hz, uint32_t frames, double amplitude = 0.5, double rate = kRate)
{
    std::vector<float> x(frames);
    for (uint32_t i = 0; i < frames; ++i)
        x[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate));
    return x;
}

struct Engine {
    explicit Engine(float rate = kRate, uint32_t channels = 2)
        : synth(std::make_shared<DSP::Vesk::SynthData>()), resampler(1024, 16),
          phasor(std::make_shared<Instrument::PatchableBuffer<double>>(kChunk)), wavetable(WavetableTest::Sine(rate))
    {
        resampler.SetKernelWidth(8.0f);
        for (DSP::Vesk::SynthData::PoolRecord& pool : synth->pools) {
            pool.rootNote = 60.0f;
            pool.lowNote = 0.0f;
            pool.highNote = 127.0f;
            pool.retrigger = true;
            pool.loopEnabled = true;
        }
        synth->global.pitchBendUp = 2.0f;
        synth->global.pitchBendDown = -2.0f;
        synth->global.modSwitches[0] = false; // full level for every velocity unless a test says otherwise
        builder = std::make_shared<DSP::Vesk::VeskVoiceBuilder>(rate, channels, kChunk, synth, &pan, &resampler, phasor,
                                                                wavetable);
        controller = std::make_unique<DSP::Vesk::VeskVoiceController>(builder, synth.get(), rate);
        controller->RegisterMIDIHandlers(dispatcher);
    }

    // Pool p plays the clip's frames (the whole clip, or the rectangle t0..t1 s, f0..f1 Hz).
    bool SetPool(uint32_t p, const SampleTest::Channels& x, const std::shared_ptr<const DSP::Region>& region = nullptr)
    {
        auto clip = SampleTest::MakeClip(folder, x, uint32_t(kRate), "pool" + std::to_string(p) + ".wav");
        auto sample = std::make_shared<DSP::Vesk::Sample>();
        if (!clip || !sample->Build(1, clip, region, kRate, kRate, 4.0, nullptr))
            return false;
        synth->pools[p].sample = sample;
        synth->pools[p].clip = clip;
        return true;
    }

    void Midi(uint8_t status, uint8_t d1, uint8_t d2, uint32_t offset = 0)
    {
        dispatcher.PushEvent({uint32_t(status) << 24 | uint32_t(d1) << 16 | uint32_t(d2) << 8, offset});
    }

    // One chunk; the mix bus's first channel is appended to out when given.
    void Chunk(std::vector<float>* out = nullptr, uint32_t frames = kChunk)
    {
        dispatcher.Dispatch(frames);
        if (synth->canopy)
            synth->canopy->ClearSendBuffers();
        // As the element's modulation graph does with routed envelopes: each sounding voice's
        // envelopes run, so a released note ends after its release.
        for (uint32_t i : controller->GetActiveList())
            for (uint32_t n = 0; n < 5; ++n)
                controller->GetVeskVoice(i)->GetModulationSources()->RenderEnvelope(n, frames);
        controller->Process(frames);
        if (out) {
            const float* left = controller->GetOutputBuffers()[0];
            out->insert(out->end(), left, left + frames);
        }
        frame += frames;
    }

    std::vector<float> Run(uint32_t frames)
    {
        std::vector<float> out;
        while (frames >= kChunk) {
            Chunk(&out);
            frames -= kChunk;
        }
        return out;
    }

    // Indices of active voices playing note.
    std::vector<uint32_t> VoicesOf(uint8_t note) const
    {
        std::vector<uint32_t> found;
        for (uint32_t i : controller->GetActiveList())
            if (controller->GetVeskVoice(i)->GetNote() == note && controller->GetVeskVoice(i)->IsActive())
                found.push_back(i);
        return found;
    }

    FileTestSupport::ScratchFolder folder;
    std::shared_ptr<DSP::Vesk::SynthData> synth;
    DSP::Vesk::PanTable pan;
    KvTarsh::Resampler resampler;
    std::shared_ptr<Instrument::PatchableBuffer<double>> phasor;
    std::shared_ptr<Instrument::Wavetable> wavetable;
    std::shared_ptr<DSP::Vesk::VeskVoiceBuilder> builder;
    std::unique_ptr<DSP::Vesk::VeskVoiceController> controller;
    Instrument::MIDIDispatcher dispatcher;
    uint64_t frame = 0;
};

// The largest step between neighbouring samples of y[begin, end).
inline float LargestStep(const std::vector<float>& y, size_t begin = 0, size_t end = SIZE_MAX)
{
    end = std::min(end, y.size());
    float step = 0.0f;
    for (size_t i = begin + 1; i < end; ++i)
        step = std::max(step, std::fabs(y[i] - y[i - 1]));
    return step;
}

inline float Peak(const std::vector<float>& y, size_t begin = 0, size_t end = SIZE_MAX)
{
    end = std::min(end, y.size());
    float peak = 0.0f;
    for (size_t i = begin; i < end; ++i)
        peak = std::max(peak, std::fabs(y[i]));
    return peak;
}

// Amplitude of a sine of hz in y, through a 4-term Blackman-Harris window (sidelobes near -92 dB).
inline double ToneLevel(const std::vector<float>& y, double hz, double rate = kRate)
{
    const size_t n = y.size();
    double re = 0.0, im = 0.0, sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * double(i) / double(n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        const double phase = 2.0 * std::numbers::pi * hz * double(i) / rate;
        re += w * y[i] * std::cos(phase);
        im -= w * y[i] * std::sin(phase);
        sum += w;
    }
    return 2.0 * std::hypot(re, im) / sum;
}

} // namespace VoiceEngineTest
