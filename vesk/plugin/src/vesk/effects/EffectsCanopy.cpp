/*
 * Registers five delay parameters, each bound to a field of the element, and keeps shared
 * ownership of a routing controller. The constructor adds the parameters and then closes the
 * registration, so new ones belong before that last call. The controller arrives later through
 * AttachModRouting; until then the pointer is null.
 */
#include "vesk/effects/EffectsCanopy.h"

#include "vesk/synth/ModRoutingController.h"

#include <utility>

namespace DSP::Vesk {

namespace {

// These values are the indices given at registration, 0 to 4, so inserting one in the middle
// renumbers those after it.
enum ParamIndex : uint32_t {
    kDelayTimeLeft,
    kDelayTimeSyncedLeft,
    kDelayTimeRight,
    kDelayTimeSyncedRight,
    kDelayHostSync,
};

// Delay times: free in seconds, synced as a step of the tempo grid.
constexpr value_range<float> kTimeRange{0.001f, 2.0f};
constexpr float kTimeDefault = 0.25f;
constexpr value_range<float> kSyncedRange{0.0f, 15.0f};
constexpr float kSyncedDefault = 4.0f;

} // namespace

EffectsCanopy::EffectsCanopy(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("EffectsCanopy"), sampleRate, channelFormat, 0, 0, 1)
{
    AddFloatParam(kDelayTimeLeft, String("Delay_TimeLeft"), kTimeRange, kTimeDefault, &delayTimeLeft_);
    AddFloatParam(kDelayTimeSyncedLeft, String("Delay_TimeSyncedLeft"), kSyncedRange, kSyncedDefault,
                  &delayTimeSyncedLeft_);
    AddFloatParam(kDelayTimeRight, String("Delay_TimeRight"), kTimeRange, kTimeDefault, &delayTimeRight_);
    AddFloatParam(kDelayTimeSyncedRight, String("Delay_TimeSyncedRight"), kSyncedRange, kSyncedDefault,
                  &delayTimeSyncedRight_);
    AddBoolParam(kDelayHostSync, String("Delay Host Sync"), false, &delayHostSync_);
    FinishParamRegistration();
}

EffectsCanopy::~EffectsCanopy() = default;

void EffectsCanopy::AttachModRouting(std::shared_ptr<ModRoutingController> routing)
{
    // A second call drops this element's share of the earlier controller.
    modRouting_ = std::move(routing);
}

} // namespace DSP::Vesk
