#pragma once

#include "standalone/devices/DevicePool.h"
#include "standalone/devices/MIDIDevice.h"

#include "dsp/element/ElementDispatcher.h"
#include "vesk/synth/VeskTransform.h"

#include <memory>
#include <vector>

namespace DSP::Wrapper {

// The synthesizer as one element of the standalone engine: reads every MIDI input
// of the machine and, once per block, hands the block's MIDI and then the audio to
// the transform. Built and destroyed on the UI thread; the process step runs on the
// audio thread under the processing lock and is real-time safe.
class Wrapper : public ElementDispatcher {
public:
    static constexpr uint32_t kRun = 1024;

    // Opens every MIDI input that is not open yet; one that fails is skipped.
    // Without a MIDI backend the system's is used.
    Wrapper(ElementHost* host, uint32_t sampleRate, uint32_t channelFormat, std::shared_ptr<VeskTransform> synth,
            std::unique_ptr<Platform::Midi::Backend> midi = nullptr);
    ~Wrapper() override;

    std::size_t GetOpenedInputCount() const { return inputs_.size(); }

protected:
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;

private:
    std::shared_ptr<VeskTransform> synth_;
    std::unique_ptr<Velmar::DevicePool> pool_;
    std::vector<Velmar::MIDIDevice*> inputs_;
    std::vector<Velmar::MIDIEventRecord> events_;
    std::vector<uint32_t> words_;
    std::vector<uint32_t> offsets_;
};

} // namespace DSP::Wrapper
