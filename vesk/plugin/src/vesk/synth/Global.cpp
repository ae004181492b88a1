/*
 * Turns two parameters, pan and gain, into smoothed multipliers applied to the block in place. The
 * constructor registers the parameters against member variables, so ProcessAudio reads plain
 * fields. A gain change goes through OnGainChanged, which sets the linear target that
 * gainSmoother_ approaches. Stereo blocks that fit the work buffers are panned first, then the
 * gain is applied in chunks, and the meter sees the result. OnReset arms the smoothers to start
 * afresh.
 */
#include "vesk/synth/Global.h"

#include "dsp/blocks/SmoothedValue.h"
#include "dsp/element/ElementParamAttributes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP::Vesk {

namespace {

// A parameter's value is an index into its table, so the order of names matters and the upper
// limit given at registration must stay the last index.
constexpr const char* kTimeRulerModes[] = {"Seconds", "Samples"};
constexpr const char* kFreqScaleTypes[] = {"Linear", "Mel", "Bark", "Log", "Extended Log"};
constexpr const char* kSpectrogramTypes[] = {"Auto", "Manual", "Precise"};
// The size is 32 << index: the default index 4 gives 512 and the last index, 11, gives 65536.
constexpr const char* kFFTSizes[] = {"32",   "64",   "128",  "256",   "512",   "1024",
                                     "2048", "4096", "8192", "16384", "32768", "65536"};
constexpr const char* kTools[] = {"Zoom",  "Hand", "Time Select", "Time+Freq Select", "Freq Select", "Lasso",
                                  "Brush", "Wand", "Eraser"};

} // namespace

// The work buffers get their full size here, so ProcessAudio only fills them.
Global::Global(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("Global"), sampleRate, channelFormat, 0, 0, 1), gainBuffer_(kChunkFrames, 0.0f),
      panBuffer_(kChunkFrames, 0.0f), panGains_ {std::vector<float>(kChunkFrames, 0.0f),
                                                 std::vector<float>(kChunkFrames, 0.0f)},
      levelMeter_(std::make_unique<SimpleLevelMeter>(host, sampleRate, channelFormat, String("Level Meter")))
{
    // The child is passed as a raw pointer; levelMeter_ keeps the ownership.
    AddChild(levelMeter_.get());
    // Hands the handle back so that more properties can be chained onto it, as the gain does.
    const auto cc = [](ParamHandle handle) {
        handle.GetInfo().AddProperty(String(ParamProperty::kMIDICCAssignable), String("Bool"), true);
        return handle;
    };
    // Scale type 2 is the one ParamRemapper treats as decibels. With these bounds a mapped control
    // at half travel gives about -6 dB, and at zero it gives -100.
    cc(RegisterFloatParam(kGain, String("Global_Gain"), {-100.0f, 6.0f}, -8.0f, &gainDB_, &Global::OnGainChanged,
                          nullptr))
        .GetInfo()
        .AddProperty(String(ParamProperty::kScaleType), String("uint"), uint32_t(2));
    // Pan needs no change callback: ProcessAudio reads pan_ once per block and works out both side
    // gains from it.
    cc(AddFloatParam(kPan, String("Global_Pan"), {-100.0f, 100.0f}, 0.0f, &pan_));
    AddBoolParam(kShowToolTips, String("ShowToolTips"), true, &viewSwitches_[0]).StoreInConfig();
    AddBoolParam(kTimeRulerVisible, String("TimeRulerVisible"), false, &viewSwitches_[1]).StoreInConfig();
    AddBoolParam(kFreqRulerVisible, String("FreqRulerVisible"), true, &viewSwitches_[2]).StoreInConfig();
    AddBoolParam(kClearSelections, String("ClearSelections"), true, &viewSwitches_[3]).StoreInConfig();
    AddEnumParam(kTimeRulerMode, String("TimeRulerMode"), {0, 1}, 1, kTimeRulerModes, &viewChoices_[0]).StoreInConfig();
    AddEnumParam(kFreqScaleType, String("FreqScaleType"), {0, 4}, 4, kFreqScaleTypes, &viewChoices_[1]).StoreInConfig();
    AddEnumParam(kSpectrogramType, String("SpectrogramType"), {0, 2}, 0, kSpectrogramTypes, &viewChoices_[2])
        .StoreInConfig();
    AddEnumParam(kSpectrogramFFTSize, String("SpectrogramFFTSize"), {0, 11}, 4, kFFTSizes, &viewChoices_[3])
        .StoreInConfig();
    // The one view setting registered without StoreInConfig. Default index 2 is "Time Select".
    AddEnumParam(kToolSelected, String("ToolSelected"), {0, 8}, 2, kTools, &viewChoices_[4]);
    FinishParamRegistration();

    // All three smoothers share one coefficient, so both pan sides and the gain settle at the same
    // rate.
    const float coefficient = OnePoleCoefficient(0.005f, sampleRate);
    for (OnePoleLowpass* smoother : {&gainSmoother_, &leftSmoother_, &rightSmoother_})
        smoother->coefficient = coefficient;
}

Global::~Global() = default;

const std::shared_ptr<SimpleLevelMeter::ResultsDelegate>& Global::GetMeterResult() const
{
    return levelMeter_->GetResultsDelegate();
}

// Converts once per change instead of once per block. The result is a target; the ramp towards it
// is made in ProcessAudio.
void Global::OnGainChanged(float dB)
{
    linearGain_ = float(DecibelsToGain(dB));
}

void Global::ProcessAudio(uint32_t frames, float** channels)
{
    const uint32_t channelCount = GetChannelCount();
    const float pan = pan_;
    // The pan buffers hold kChunkFrames entries, so the frame test keeps the fills inside them. A
    // NaN pan fails the range comparisons.
    if (pan >= -100.0f && pan <= 100.0f && channelCount == 2 && frames <= kChunkFrames) {
        const float p = pan / 100.0f;
        std::fill_n(panBuffer_.begin(), frames, p);
        // Equal-power law: theta runs from 0 to pi/2, so the squares of the two gains add up to 1.
        // Centre gives 0.707 on both sides, pan 50 gives about 0.383 left and 0.924 right.
        const float theta = (p + 1.0f) * std::numbers::pi_v<float> / 4.0f;
        std::fill_n(panGains_[0].begin(), frames, std::cos(theta));
        std::fill_n(panGains_[1].begin(), frames, std::sin(theta));
        leftSmoother_.ProcessInPlace(panGains_[0].data(), panGains_[0].data() + frames);
        rightSmoother_.ProcessInPlace(panGains_[1].data(), panGains_[1].data() + frames);
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t n = 0; n < frames; ++n)
                channels[c][n] *= panGains_[c][n];
    }
    // Longer blocks are gained piece by piece through the 32-entry buffer, so no block
    // length allocates.
    for (uint32_t at = 0; at < frames; at += kChunkFrames) {
        const uint32_t count = std::min(kChunkFrames, frames - at);
        // The buffer starts as a constant target and the smoother turns it into a ramp. The
        // smoother's state carries over, so the ramp continues across chunks.
        std::fill_n(gainBuffer_.begin(), count, linearGain_);
        gainSmoother_.ProcessInPlace(gainBuffer_.data(), gainBuffer_.data() + count);
        for (uint32_t c = 0; c < channelCount; ++c)
            for (uint32_t n = 0; n < count; ++n)
                channels[c][at + n] *= gainBuffer_[n];
    }
    // Has to come after the multiplications, since the meter reads the samples as they stand in
    // channels.
    levelMeter_->ProcessMainBus(frames, channels);
}

void Global::OnReset()
{
    std::fill_n(gainBuffer_.begin(), kChunkFrames, 0.0f);
    // With firstUse set, a smoother takes its next input as its state, so the first block after a
    // reset starts at the target instead of gliding from old values.
    for (OnePoleLowpass* smoother : {&gainSmoother_, &leftSmoother_, &rightSmoother_})
        smoother->firstUse = true;
}

} // namespace DSP::Vesk
