/*
 * Forwards a float control's reads, edits and gestures to one dispatcher parameter, and takes its
 * display hints from that parameter's attribute record. Values and attributes are fetched on each
 * call instead of being cached, so a control sees the parameter's current state.
 */
#include "dsp/element/ElementDispatcherFloatController.h"

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/ElementDispatcherParam.h"

namespace Controller {

ElementDispatcherFloatController::ElementDispatcherFloatController(DSP::ElementDispatcherParam<float>* param)
    : param_(param)
{
}

ElementDispatcherFloatController::~ElementDispatcherFloatController() = default;

void ElementDispatcherFloatController::SetValue(const float& value)
{
    // The record fires the change signal, which this controller repeats.
    param_->SetValue(DSP::ChangeOrigin::kSideUI, value, DSP::ChangeOrigin::kTagUser, DSP::ChangeOrigin::kSideUI);
}

float ElementDispatcherFloatController::GetValue() const
{
    return param_->GetValue(DSP::ChangeOrigin::kSideUI);
}

void ElementDispatcherFloatController::OnGrab()
{
    // Opens the edit that OnRelease closes; SetValue itself does neither.
    param_->BeginEdit();
}

void ElementDispatcherFloatController::OnRelease()
{
    param_->EndEdit();
}

value_range<float> ElementDispatcherFloatController::GetRange() const
{
    return param_->GetRange();
}

float ElementDispatcherFloatController::GetDefaultValue() const
{
    return param_->GetDefaultValue();
}

String ElementDispatcherFloatController::GetInfoText() const
{
    return param_->GetInfo().infoText;
}

bool ElementDispatcherFloatController::GetInfoFlag() const
{
    return param_->GetInfo().infoFlag;
}

bool ElementDispatcherFloatController::IsMinimumMinusInfinity() const
{
    // Reads the same flag as GetInfoFlag, so the two answers cannot differ; the numeric minimum
    // from GetRange plays no part.
    return param_->GetInfo().infoFlag;
}

} // namespace Controller
