/*
 * Exposes the plate reverb as a host element: it registers the parameters, turns each changed
 * value into the units the engine takes, and passes audio blocks on. The constructor builds the
 * scratch pool and the engine before it registers anything, because the change handlers
 * dereference the engine. Audio is processed in place, and bypass skips the engine altogether.
 */
#include "vesk/effects/Reverb.h"

namespace DSP::Reverb {

namespace {

// Both tables are indexed by mode, so their order, the enum range 0 to 2 and the check in
// OnModeChanged must change together.
constexpr const char* kModeNames[] = {"Small Plate", "Medium Plate", "Large Plate"};
constexpr float kModeSizes[] = {0.5f, 1.0f, 1.5f};

} // namespace

// The engine's initialiser reads pool_, so pool_ has to be declared before engine_ in the class.
Reverb::Reverb(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("Reverb"), sampleRate, channelFormat, 0, 0, 1),
      pool_(std::make_shared<ReverbProcessingMemoryPool>(ReverbEngine::kScratchBytesPerFrame *
                                                         ReverbEngine::kLargestBlock)),
      engine_(std::make_unique<ReverbEngine>(sampleRate, ReverbEngine::kLargestBlock, GetChannelCount(), pool_))
{
    RegisterFloatParam(0, String("Pre Delay"), {0.0f, 200.0f}, 0.0f, &preDelay_, &Reverb::OnPreDelayChanged, nullptr);
    RegisterFloatParam(1, String("Low Cutoff"), {20.0f, 1000.0f}, 20.0f, &lowCutoff_, &Reverb::OnLowCutoffChanged,
                       nullptr);
    RegisterFloatParam(2, String("High Cutoff"), {2000.0f, 20000.0f}, 20000.0f, &highCutoff_,
                       &Reverb::OnHighCutoffChanged, nullptr);
    RegisterFloatParam(3, String("Color"), {0.0f, 100.0f}, 50.0f, &color_, &Reverb::OnColorChanged, nullptr);
    RegisterFloatParam(4, String("Decay"), {0.25f, 4.0f}, 1.5f, &decay_, &Reverb::OnDecayChanged, nullptr);
    RegisterFloatParam(5, String("Damping"), {0.0f, 100.0f}, 60.0f, &damping_, &Reverb::OnDampingChanged, nullptr);
    RegisterFloatParam(6, String("Diffusion"), {0.0f, 100.0f}, 50.0f, &diffusion_, &Reverb::OnDiffusionChanged,
                       nullptr);
    RegisterFloatParam(7, String("Width"), {0.0f, 2.0f}, 1.0f, &width_, &Reverb::OnWidthChanged, nullptr);
    RegisterFloatParam(8, String("Mix"), {0.0f, 100.0f}, 100.0f, &mix_, &Reverb::OnMixChanged, nullptr);
    RegisterBoolParam(9, String("Bypass"), false, &bypass_, &Reverb::OnBypassChanged, nullptr);
    RegisterBoolParam(10, String("Solo Mute"), false, &soloMute_, nullptr, nullptr);
    RegisterEnumParam(11, String("Mode"), {0, 2}, kMediumPlate, kModeNames, &mode_, &Reverb::OnModeChanged, nullptr);
    FinishParamRegistration();
}

Reverb::~Reverb() = default;

void Reverb::OnPreDelayChanged(float ms)
{
    engine_->SetPreDelay(ms);
}
void Reverb::OnLowCutoffChanged(float hz)
{
    engine_->SetLowCutoff(hz);
}
void Reverb::OnHighCutoffChanged(float hz)
{
    engine_->SetHighCutoff(hz);
}

void Reverb::OnColorChanged(float color)
{
    // How much longer the lows ring than the decay time: 2 at 0, 1 at 50, 0.5 at 100.
    const float ratio = color <= 50.0f ? 2.0f + (color / 50.0f) * (1.0f - 2.0f)
                                       : 1.0f + ((color - 50.0f) / 50.0f) * (0.5f - 1.0f);
    engine_->SetBassRatio(ratio);
}

void Reverb::OnDecayChanged(float seconds)
{
    engine_->SetDecayTime(seconds);
}
void Reverb::OnDampingChanged(float damping)
{
    // Linear from 0.25 at 0 to 1 at 100, so 60 gives 0.7. In PlateNetwork's design a ratio of 1
    // means no extra loss in the highs.
    engine_->SetDampingRatio(0.25f + 0.75f * damping / 100.0f);
}

void Reverb::OnDiffusionChanged(float diffusion)
{
    // Two straight segments that meet at 50 with 0.75, 0.625 and 0.7, so crossing the middle makes
    // no jump. For example, 25 gives 0.525, 0.4375 and 0.55.
    if (diffusion <= 50.0f) {
        const float t = diffusion / 50.0f;
        engine_->SetDiffusion(0.3f + 0.45f * t, 0.25f + 0.375f * t, 0.4f + 0.3f * t);
    } else {
        const float t = (diffusion - 50.0f) / 50.0f;
        engine_->SetDiffusion(0.75f + 0.05f * t, 0.625f + 0.125f * t, 0.7f + 0.1f * t);
    }
}

void Reverb::OnWidthChanged(float width)
{
    engine_->SetWidth(width);
}

void Reverb::OnMixChanged(float mix)
{
    engine_->SetWetPercentage(mix);
    // Dry is the complement of wet: a mix of 30 sends 30 and 70.
    engine_->SetDryPercentage(100.0f - mix);
}

void Reverb::OnBypassChanged(bool bypass)
{
    // The engine does not run while bypassed, so what it holds dates from before; clearing it
    // keeps an old tail from sounding on return.
    if (!bypass)
        OnReset();
}

void Reverb::OnModeChanged(uint32_t mode)
{
    // Guards the table read; a larger mode leaves the size as it was.
    if (mode < 3)
        engine_->SetSize(kModeSizes[mode]);
}

void Reverb::OnReset()
{
    engine_->Reset();
}

void Reverb::ProcessAudio(uint32_t frames, float** channels)
{
    // The channels are left untouched, so the input passes through whatever the mix.
    if (bypass_)
        return;
    engine_->Process(frames, channels);
}

} // namespace DSP::Reverb
