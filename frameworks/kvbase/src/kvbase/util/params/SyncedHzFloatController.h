#pragma once

#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/FloatParam.h"

namespace Controller {

// A rate or time knob over two partners: while the sync switch is on it shows
// the synced partner's whole-numbered step as a position in (0, 1), the
// smallest step at 1 and the largest at 0; otherwise the free value itself.
// A change of any partner is reported as a change of the controller.
// The partners must outlive it, or be let go with Detach first. UI thread only.
class SyncedHzFloatController : public FloatParam {
public:
    SyncedHzFloatController(FloatParam* free, FloatParam* synced, BoolParam* sync);
    ~SyncedHzFloatController() override;

    void SetValue(const float& value) override;
    float GetValue() const override;
    void OnGrab() override;
    void OnRelease() override;
    value_range<float> GetRange() const override;
    float GetDefaultValue() const override;

    // Position of a step, and the step (a whole number) of a position, over
    // the synced partner's range.
    float SyncMap(float step) const;
    float SyncUnmap(float position) const;

    // Lets go of the partners for an owner that is about to destroy them: a
    // gesture under way on a partner ends now, and from then on the controller
    // follows nothing, answers as one without partners and sets nothing.
    void Detach();

private:
    // The synced partner is shown only when there is one and the switch is on.
    bool IsSynced() const;

    FloatParam* free_;
    FloatParam* synced_;
    BoolParam* sync_;
    FloatParam::Handle gesture_;
};

} // namespace Controller
