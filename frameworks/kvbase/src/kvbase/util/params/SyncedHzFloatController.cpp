/*
 * Presents one knob over two parameters and asks IsSynced at each call which of them is meant. In
 * synced mode SetValue sends positions through SyncUnmap to get a step, and the getters send steps
 * through SyncMap to get a position; in free mode values pass unchanged. Detach clears the partner
 * pointers, after which the null checks give the answers.
 */
#include "kvbase/util/params/SyncedHzFloatController.h"

#include <cmath>

namespace Controller {

SyncedHzFloatController::SyncedHzFloatController(FloatParam* free, FloatParam* synced, BoolParam* sync)
    : free_(free), synced_(synced), sync_(sync)
{
    // Changes are followed only when all three partners are there.
    if (free_ && synced_ && sync_) {
        auto report = [this] { valueChanged(GetValue()); };
        Track(free_->valueChanged.connect([report](const float&) { report(); }));
        Track(synced_->valueChanged.connect([report](const float&) { report(); }));
        Track(sync_->valueChanged.connect([report](const bool&) { report(); }));
    }
}

SyncedHzFloatController::~SyncedHzFloatController()
{
    // The tracked slots capture this, so they are cut before the object goes.
    DisconnectTracked();
}

void SyncedHzFloatController::Detach()
{
    // The gesture ends first, while its partner still exists.
    gesture_.reset();
    DisconnectTracked();
    free_ = nullptr;
    synced_ = nullptr;
    sync_ = nullptr;
}

bool SyncedHzFloatController::IsSynced() const
{
    return synced_ && sync_ && sync_->GetValue();
}

float SyncedHzFloatController::SyncMap(float step) const
{
    if (!synced_)
        return 1.0f;
    const value_range<float> range = synced_->GetRange();
    if (range.first == range.last)
        return 1.0f;
    // Turned around so that the smallest step lands at 1: over a range of 0 to 4, step 1 gives 1 -
    // 1/4 = 0.75.
    return 1.0f - (step - range.first) / (range.last - range.first);
}

float SyncedHzFloatController::SyncUnmap(float position) const
{
    if (!synced_)
        return 0.0f;
    const value_range<float> range = synced_->GetRange();
    // The inverse of SyncMap: 0.75 over 0 to 4 gives 0.75 * -4 + 4 = 1. Rounding settles positions
    // between two steps.
    return std::round(position * (range.first - range.last) + range.last);
}

void SyncedHzFloatController::SetValue(const float& value)
{
    if (!free_)
        return;
    if (IsSynced())
        synced_->SetValueWithGrab(SyncUnmap(value));
    else
        free_->SetValueWithGrab(value);
}

float SyncedHzFloatController::GetValue() const
{
    // Truncated to the step in force: over 0 to 4 a value of 2.7 counts as 2 and shows as 0.5.
    if (IsSynced())
        return SyncMap(std::trunc(synced_->GetValue()));
    return free_ ? free_->GetValue() : 0.0f;
}

void SyncedHzFloatController::OnGrab()
{
    // The handle stays with the partner chosen here, even if the switch changes before OnRelease.
    if (IsSynced())
        gesture_ = synced_->Grab();
    else if (free_)
        gesture_ = free_->Grab();
}

void SyncedHzFloatController::OnRelease()
{
    gesture_.reset();
}

value_range<float> SyncedHzFloatController::GetRange() const
{
    if (IsSynced())
        return {0.0f, 1.0f};
    return free_ ? free_->GetRange() : value_range<float> {1.0f, 0.0f};
}

float SyncedHzFloatController::GetDefaultValue() const
{
    if (IsSynced())
        return SyncMap(std::trunc(synced_->GetDefaultValue()));
    return free_ ? free_->GetDefaultValue() : 0.0f;
}

} // namespace Controller
