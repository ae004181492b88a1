/*
 * Drives five LFOs and five envelopes from note events and renders each into its own one-chunk
 * output buffer. The LFOs receive the note offset directly; an envelope is started at once and its
 * offset is parked until the next render, which shifts the curve inside that chunk. Trigger and
 * Release therefore precede the render calls of the chunk they refer to.
 */
#include "vesk/synth/modulation/ModulationSources.h"

#include "platform/os/Clock.h"

#include <algorithm>

namespace DSP::Vesk {

std::atomic<uint32_t> ModulationSources::seedCounter_ {0};

ModulationSources::ModulationSources(float sampleRate, uint32_t chunkLength,
                                     std::shared_ptr<Instrument::Wavetable> wavetable,
                                     std::shared_ptr<Instrument::PatchableBuffer<double>> syncInput)
{
    // Written flags stay set: readers always take these buffers as current.
    for (Buffer& buffer : lfoOutputs_)
        buffer = std::make_shared<Instrument::PatchableBuffer<float>>(chunkLength);
    for (Buffer& buffer : envelopeOutputs_)
        buffer = std::make_shared<Instrument::PatchableBuffer<float>>(chunkLength);
    for (uint32_t i = 0; i < kCount; ++i) {
        // The counter separates LFOs built within one second: at second 1000 with the counter at
        // 5, a set built alone gets 1005 to 1009.
        seeds_[i] = uint32_t(Platform::Os::CalendarSeconds()) + seedCounter_.fetch_add(1);
        lfos_[i] = std::make_shared<Instrument::LFOGen>(sampleRate, chunkLength, wavetable, syncInput, seeds_[i], 1.0);
        lfos_[i]->SetOutputRange(-1.0f, 1.0f);
    }
    for (auto& envelope : envelopes_)
        envelope = std::make_shared<Envelope::VeskEnvelope>(sampleRate);
}

void ModulationSources::Trigger(uint32_t offset) KV_REALTIME
{
    for (const auto& lfo : lfos_)
        lfo->NoteOn(offset);
    for (uint32_t i = 0; i < kCount; ++i) {
        envelopes_[i]->Start();
        // Offset 0 needs no entry, because a plain render already starts at the first frame.
        if (offset != 0)
            pendingStarts_[i] = {offset, true};
    }
}

void ModulationSources::Release(uint32_t offset) KV_REALTIME
{
    for (const auto& lfo : lfos_)
        lfo->NoteOff(offset);
    // Envelopes close their gates from the next rendered sample on.
    for (const auto& envelope : envelopes_)
        envelope->Stop();
    // A parked offset would still fill the opening frames of the next render with idle values, so
    // it is dropped here.
    pendingStarts_.fill(PendingStart {});
}

void ModulationSources::Reset() KV_REALTIME
{
    for (const auto& lfo : lfos_)
        lfo->Reset();
    for (const auto& envelope : envelopes_)
        envelope->Reset();
    pendingStarts_.fill(PendingStart {});
}

bool ModulationSources::AnyEnvelopeActive() const
{
    return std::any_of(envelopes_.begin(), envelopes_.end(), [](const auto& e) { return !e->IsIdle(); });
}

void ModulationSources::RenderLFO(uint32_t index, uint32_t frames) KV_REALTIME
{
    std::vector<float>& out = lfoOutputs_[index]->values;
    frames = std::min<uint32_t>(frames, uint32_t(out.size()));
    Instrument::LFOGen& lfo = *lfos_[index];
    lfo.Render(frames);
    std::copy_n(lfo.GetOutput()[0], frames, out.begin());
}

void ModulationSources::RenderEnvelope(uint32_t index, uint32_t frames) KV_REALTIME
{
    std::vector<float>& out = envelopeOutputs_[index]->values;
    frames = std::min<uint32_t>(frames, uint32_t(out.size()));
    Envelope::VeskEnvelope& envelope = *envelopes_[index];
    PendingStart& pending = pendingStarts_[index];
    if (!pending.set) {
        envelope.Render(frames, out.data());
        return;
    }
    // Before the note-on the chunk holds the envelope's idle value.
    std::fill(out.begin(), out.end(), envelope.IsInverted() ? 1.0f : 0.0f);
    // With offset 40 and 64 frames, 40 idle values precede 24 rendered ones. An offset past the
    // chunk is cut to frames, so the curve begins at the next chunk's first frame.
    const uint32_t start = std::min(pending.offset, frames);
    envelope.Render(frames - start, out.data() + start);
    pending = PendingStart {};
}

} // namespace DSP::Vesk
