// How the synthesizer element renders: the voice engine it builds once, and one block.
#include "vesk/synth/element/VeskElement.h"

#include "vesk/instrument/Phasor.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/voices/PanTable.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceBuilder.h"
#include "vesk/synth/voices/VeskVoiceController.h"
#include "vesk/timestretch/TarshResampler.h"

#include "kvbase/util/threads/CommandPipe.h"
#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>

namespace DSP::Vesk {

namespace {

constexpr int kResamplerResolution = 1024;
constexpr int kResamplerMaxRatio = 16;
constexpr float kResamplerKernelWidth = 8.0f;

} // namespace

void VeskElement::CreateVoiceEngine(float sampleRate, uint32_t channelFormat)
{
    // The old controller's voices read through the old resampler: they go first.
    meterVoice_ = nullptr;
    // These are plain pointers to voices the controller hands out, so they are dropped before it
    // is destroyed.
    voices_.clear();
    voiceController_.reset();
    voiceBuilder_.reset();
    resampler_ = std::make_unique<KvTarsh::Resampler>(kResamplerResolution, kResamplerMaxRatio);
    resampler_->SetKernelWidth(kResamplerKernelWidth);

    // Any non-zero format renders in stereo; 0 is mono.
    const uint32_t channels = channelFormat != 0 ? 2 : 1;
    // The builder gets bare pointers to the pan table and the resampler, so both must outlive it;
    // a new resampler therefore needs a new builder.
    voiceBuilder_ = std::make_shared<VeskVoiceBuilder>(sampleRate, channels, kMaxBlock, synthData_, panTable_.get(),
                                                       resampler_.get(), phasor_->GetOutput(), defaultWavetable_);
    voiceController_ = std::make_unique<VeskVoiceController>(voiceBuilder_, synthData_.get(), sampleRate);
    voiceController_->SetStealMode(Instrument::VoiceManager::FadeAndHandOver);

    voices_.reserve(kVoiceCount);
    voiceController_->CollectVoices(voices_);
}

// Renders one block: modulators first, then the voices, then the copy to the output and the
// published meters and notes. A block longer than kMaxBlock, the size the voices were built for,
// returns with the output untouched.
void VeskElement::ProcessAudio(uint32_t frames, float** channels) KV_REALTIME
{
    if (frames > kMaxBlock)
        return;
    blockFrames_ = frames;
    lfoRendered_.fill(false);
    VeskVoiceController& controller = *voiceController_;

    // Taken before the voices render, so the end of the block can tell whether the last voice
    // stopped during it. The phasor stands still in a block that starts without voices.
    const bool hadVoices = controller.GetActiveVoiceCount() != 0;
    if (hadVoices)
        phasor_->Advance(frames, 0);

    router_->ProcessCommands();
    if (!liveModules_->empty()) {
        // With no active voice, channel 0 is used.
        router_->SetCurrentChannel(controller.GetNewestActiveVoice().value_or(0));
        for (const ModuleHandle& module : *liveModules_)
            module->Process(frames);
    }

    controller.Process(frames);
    // The smaller count keeps the loop inside both channel arrays; output channels beyond it are
    // not written here.
    const uint32_t outputs = std::min(controller.GetOutputChannelCount(), GetChannelCount());
    float* const* mix = controller.GetOutputBuffers();
    for (uint32_t c = 0; c < outputs; ++c)
        Util::VecMath::Copy(int(frames), mix[c], channels[c]);

    PublishModulationMeters();
    PublishSoundingNotes();

    // True only in the block where the count falls to zero, so a silent stretch does not restart
    // the modulators block after block.
    if (hadVoices && controller.GetActiveVoiceCount() == 0)
        RestartGlobalModulators();
}

// Rebuilds the whole set each block, so a note drops out once no active voice holds it; two voices
// on one note share a bit.
void VeskElement::PublishSoundingNotes() KV_REALTIME
{
    uint64_t words[2] = {0, 0};
    for (const VeskVoice* voice : voices_)
        if (voice->IsActive()) {
            // The mask keeps the word index at 0 or 1. Note 69 goes to word 1 (69 >> 6), bit 5 (69
            // & 63).
            const uint8_t note = voice->GetNote() & 127u;
            words[note >> 6] |= uint64_t(1) << (note & 63u);
        }
    soundingNotes_.Assign(words[0], words[1]);
}

void VeskElement::RestartGlobalModulators() KV_REALTIME
{
    phasor_->Reset();
    phasor_->SetPosition(0.0);
    for (VeskVoice* voice : voices_)
        voice->ClearLFORunCounts();
}

void VeskElement::OnReset() KV_REALTIME
{
    voiceController_->ResetVoices();
    // Cleared here because the set is otherwise refreshed only by the next processed block.
    soundingNotes_.ReleaseAll();
    phasor_->Reset();
    lastModWheel_.store(0, std::memory_order_relaxed);
}

void VeskElement::OnUIServiced()
{
    routerPipe_->ProcessLow();
}

// An index without a voice counts as live, so while voices_ is empty every channel does.
bool VeskElement::IsChannelLive(uint32_t v) const KV_REALTIME
{
    // The voice's own note state, read without a virtual call: the gate asks once per channel.
    return v >= voices_.size() || voices_[v]->VeskVoice::IsActive();
}

} // namespace DSP::Vesk
