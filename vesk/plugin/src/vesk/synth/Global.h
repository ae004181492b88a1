#pragma once

#include "dsp/blocks/OnePoleLowpass.h"
#include "dsp/element/ElementDispatcher.h"

#include "vesk/meter/SimpleLevelMeter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace DSP::Vesk {

// The last element of the chain: smoothed master pan and gain, then the level meter
// the global view reads. Also carries the editor's view settings as parameters, most
// of them kept in the settings store. Built by the element set under "Global Element".
class Global : public ElementDispatcher {
public:
    static constexpr uint32_t kChunkFrames = 32;
    enum Param : uint32_t {
        kGain,
        kPan,
        kShowToolTips,
        kTimeRulerVisible,
        kFreqRulerVisible,
        kClearSelections,
        kTimeRulerMode,
        kFreqScaleType,
        kSpectrogramType,
        kSpectrogramFFTSize,
        kToolSelected,
    };

    // While the element set is being built.
    Global(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~Global() override;

    // The level meter's readings for the global view. Any thread.
    const std::shared_ptr<SimpleLevelMeter::ResultsDelegate>& GetMeterResult() const;
    // Processing side.
    float GetLinearGain() const { return linearGain_; }

protected:
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;
    void OnReset() KV_REALTIME override;

private:
    void OnGainChanged(float dB);

    float gainDB_ = -8.0f;
    float pan_ = 0.0f;
    float linearGain_ = 1.0f;
    std::vector<float> gainBuffer_;
    std::vector<float> panBuffer_;
    std::array<std::vector<float>, 2> panGains_;
    std::unique_ptr<SimpleLevelMeter> levelMeter_;
    OnePoleLowpass gainSmoother_;
    OnePoleLowpass leftSmoother_;
    OnePoleLowpass rightSmoother_;
    std::array<bool, 4> viewSwitches_ {};
    std::array<uint32_t, 5> viewChoices_ {};
};

} // namespace DSP::Vesk
