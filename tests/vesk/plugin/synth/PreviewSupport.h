#pragma once

// A preview element in a running host, fed blocks of a constant so that what the
// preview adds can be told from what reached it.

#include "vesk/plugin/synth/voices/PlayerTestSupport.h"

#include "vesk/synth/Preview.h"

#include "dsp/element/ReferenceElementHost.h"

#include <memory>
#include <vector>

namespace PreviewTest {

constexpr float kInput = 0.25f;

struct Rig {
    explicit Rig(uint32_t format = 1, float rate = 44100.0f)
    {
        host.SetForcedRunning(true);
        preview = std::make_shared<DSP::Vesk::Preview>(&host, rate, format);
        preview->GetPlayStateSignal().connect([this](bool playing) { reports.push_back(playing); });
    }
    // One block through the element; each channel starts at kInput. Answers channel c minus kInput.
    std::vector<float> Block(uint32_t frames = 32, uint32_t channel = 0)
    {
        for (auto& c : buffers)
            c.assign(frames, kInput);
        float* channels[2] = {buffers[0].data(), buffers[1].data()};
        preview->Process(0, frames, channels);
        std::vector<float> added(frames);
        for (uint32_t i = 0; i < frames; ++i)
            added[i] = buffers[channel][i] - kInput;
        return added;
    }
    // frames of channel c in blocks of 32, the UI serviced after each.
    std::vector<float> Play(size_t frames, uint32_t channel = 0)
    {
        std::vector<float> y;
        while (y.size() < frames) {
            const auto block = Block(32, channel);
            y.insert(y.end(), block.begin(), block.end());
            preview->ServiceUICommands();
        }
        y.resize(frames);
        return y;
    }

    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::Preview> preview;
    std::vector<float> buffers[2];
    std::vector<bool> reports;
};

} // namespace PreviewTest
