/*
 * Forwards a bool control's reads, edits and gestures to one dispatcher parameter and keeps no
 * value of its own. Reads and writes both name the UI side, so a control shows the copy it edits,
 * not the member the processing code runs on.
 */
#include "dsp/element/ElementDispatcherBoolController.h"

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/ElementDispatcherParam.h"

namespace Controller {

ElementDispatcherBoolController::ElementDispatcherBoolController(DSP::ElementDispatcherParam<bool>* param)
    : param_(param)
{
}

ElementDispatcherBoolController::~ElementDispatcherBoolController() = default;

void ElementDispatcherBoolController::SetValue(const bool& value)
{
    // The record fires the change signal, which this controller repeats.
    param_->SetValue(DSP::ChangeOrigin::kSideUI, value, DSP::ChangeOrigin::kTagUser, DSP::ChangeOrigin::kSideUI);
}

bool ElementDispatcherBoolController::GetValue() const
{
    return param_->GetValue(DSP::ChangeOrigin::kSideUI);
}

void ElementDispatcherBoolController::OnGrab()
{
    // Pairs with OnRelease: a grab without its release leaves the edit begun on the parameter.
    param_->BeginEdit();
}

void ElementDispatcherBoolController::OnRelease()
{
    param_->EndEdit();
}

value_range<bool> ElementDispatcherBoolController::GetRange() const
{
    return param_->GetRange();
}

bool ElementDispatcherBoolController::GetDefaultValue() const
{
    return param_->GetDefaultValue();
}

} // namespace Controller
