#pragma once

#include "standalone/engine/TransportInfo.h"

#include "dsp/selection/RegionSource.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstdint>
#include <vector>

namespace Velmar {

// A processing slot of the engine. Process, ProcessRegion, SetTransportInfo, Reset
// and OnPlayingChanged run on the audio thread inside the engine's render and are
// real-time safe in the element slot; everything else runs on the UI thread.
class Plugin {
public:
    struct Description {
        String name;
        String maker;
    };
    struct ParamInfo {
        int32_t kind; // 0 float, 1 bool, 2 enum
        float minimum;
        float maximum;
        float defaultValue;
    };

    Plugin(float sampleRate, uint32_t channelFormat);
    virtual ~Plugin() = default;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    virtual bool IsValid() const = 0;
    virtual Description GetDescription() const = 0;
    virtual String GetName() const = 0;
    virtual int32_t GetLatency() = 0;
    virtual void ServiceUI() {}
    virtual uint32_t GetParamCount() const = 0;
    virtual String GetParamName(uint32_t index) const = 0;
    virtual ParamInfo GetParamInfo(uint32_t index) const = 0;
    virtual String GetParamLabel(uint32_t index) = 0;
    virtual bool GetParamFlag(uint32_t index) = 0;
    virtual String GetParamValueName(uint32_t index, uint32_t value) const = 0;
    virtual float GetParamValue(int32_t side, uint32_t index) const = 0;
    virtual void SetParamValue(int32_t side, uint32_t index, float value) = 0;
    virtual void GetState(int32_t side, std::vector<uint8_t>& state) = 0;
    virtual bool SetState(int32_t side, uint32_t size, const uint8_t* data) = 0;
    virtual void Reset() = 0;
    virtual void Process(uint32_t frames, uint32_t channels, float** buffers) = 0;
    virtual bool ProcessRegion(DSP::RegionSource& source) = 0;
    // Resets on a change of the playing state, then stores the record.
    virtual void SetTransportInfo(const TransportInfo& info);
    virtual void OnPlayingChanged(checked_value<int32_t> playing);
    virtual void StoreTransportInfo(const TransportInfo& /*info*/) {}

    float GetSampleRate() const { return sampleRate_; }
    uint32_t GetChannelFormat() const { return channelFormat_; }
    uint32_t GetChannelCount() const { return channels_; }
    void SetResetOnStop(bool reset) { resetOnStop_ = reset; }

private:
    float sampleRate_;
    uint32_t channelFormat_;
    uint32_t channels_;
    checked_value<int32_t> lastPlaying_;
    bool resetOnStop_ = true;
};

} // namespace Velmar
