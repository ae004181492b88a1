/*
 * Feeds the machine's MIDI inputs and the audio block to the synthesizer. The constructor opens
 * the inputs and sizes the buffers; ProcessAudio then drains each input in turn, packs its channel
 * messages into words, queues them in runs of at most kRun, and processes the audio last, so a
 * block hears its own MIDI.
 */
#include "standalone/bridge/Wrapper.h"

namespace DSP::Wrapper {

Wrapper::Wrapper(ElementHost* host, uint32_t sampleRate, uint32_t channelFormat, std::shared_ptr<VeskTransform> synth,
                 std::unique_ptr<Platform::Midi::Backend> midi)
    : ElementDispatcher(host, "Wrapper", static_cast<float>(sampleRate), channelFormat, 0, 0, 1),
      synth_(std::move(synth))
{
    events_.reserve(kRun);
    words_.assign(kRun, 0);
    offsets_.assign(kRun, 0);
    pool_ = std::make_unique<Velmar::DevicePool>(nullptr, false, true, false, std::move(midi));
    for (uint32_t i = 0; i < pool_->GetMidiInputCount(); ++i) {
        // Only inputs opened here are kept; one that was already open is not read.
        if (!pool_->IsMidiInputOpen(i) && pool_->SetMidiInputOpen(i, true))
            inputs_.push_back(pool_->GetMidiInput(i));
    }
    // Each input may deliver a whole batch every block; the audio thread must not grow the queue.
    if (synth_ && !inputs_.empty())
        synth_->ReserveMIDI(static_cast<uint32_t>(kRun * inputs_.size()));
    FinishParamRegistration();
}

Wrapper::~Wrapper()
{
    // The device pointers come from the pool, so they are dropped before it.
    inputs_.clear();
    pool_.reset();
    synth_.reset();
}

void Wrapper::ProcessAudio(uint32_t frames, float** channels)
{
    if (!synth_)
        return;
    for (Velmar::MIDIDevice* input : inputs_) {
        input->ReadEvents(events_, this);
        uint32_t waiting = 0;
        for (const Velmar::MIDIEventRecord& event : events_) {
            // Only channel messages: system bytes would be packed as if they had a channel.
            if (event.status < 0x80 || event.status >= 0xF0)
                continue;
            // A full run is handed over before the next word is stored, which keeps the index
            // below kRun.
            if (waiting == kRun) {
                synth_->QueueMIDI(waiting, words_.data(), offsets_.data());
                waiting = 0;
            }
            const uint32_t status = (uint32_t(event.status) & 0xF0u) | (uint32_t(event.channel) & 0x0Fu);
            // Status in the top byte, low byte zero: 0x90 on channel 2 with data 60 and 100
            // becomes 0x923C6400.
            words_[waiting] = status << 24 | uint32_t(event.data1) << 16 | uint32_t(event.data2) << 8;
            offsets_[waiting] = 0;
            ++waiting;
        }
        if (waiting > 0)
            synth_->QueueMIDI(waiting, words_.data(), offsets_.data());
    }
    synth_->Process(frames, channels);
}

} // namespace DSP::Wrapper
