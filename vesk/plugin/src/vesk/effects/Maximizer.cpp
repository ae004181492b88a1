/*
 * Puts the inner limiter behind a single Amount control, forwarding latency, reset and in-place
 * audio processing to it, and bypassing its processing while Amount is 0.
 */
#include "vesk/effects/Maximizer.h"

#include "dsp/element/ElementParamAttributes.h"

namespace DSP::Vesk {

namespace {

using Inner = Shared::NonHLVMaximizer::NonHLVMaximizer;

constexpr uint32_t kAmount = 0;

} // namespace

Maximizer::Maximizer(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("Vesk Maximizer"), sampleRate, channelFormat, 0, 0, 1),
      inner_(std::make_unique<Inner>(host, sampleRate, channelFormat, true))
{
    AddChild(inner_.get());
    // At 100 the threshold reaches -7.5 dB; with the inner margin left at its default of 0 dB, the
    // make-up target becomes 0 - (-7.5) = +7.5 dB.
    AddFloatParam(kAmount, String("Amount"), {0.0f, 100.0f}, 0.0f, &amount_)
        .LinkTo(inner_.get(), Inner::kThreshold, 0.0f, -7.5f)
        .GetInfo()
        .AddProperty(String(ParamProperty::kMIDICCAssignable), String("Bool"), true);
    FinishParamRegistration();
    // The inner limiter defaults to Hard, so the 20:1 curve must be selected here.
    inner_->SetEnumParamValue(0, Inner::kMode, Inner::kSoft);
    inner_->SetFloatParamValue(0, Inner::kMakeupSmoothing, 0.05f);
}

Maximizer::~Maximizer() = default;

bool Maximizer::IsActive(int32_t side)
{
    return GetFloatParamValue(side, kAmount) > 0.0f;
}

int32_t Maximizer::OnGetLatency(int32_t side)
{
    return inner_->GetLatency(side);
}

int32_t Maximizer::OnGetMaxLatency()
{
    return inner_->GetMaxLatency();
}

void Maximizer::OnReset()
{
    inner_->Reset();
}

void Maximizer::ProcessAudio(uint32_t frames, float** channels)
{
    // A skipped block leaves the samples unchanged and the inner envelopes and gains frozen where
    // the last processed block left them.
    if (IsActive(0))
        inner_->ProcessMainBus(frames, channels);
}

} // namespace DSP::Vesk
