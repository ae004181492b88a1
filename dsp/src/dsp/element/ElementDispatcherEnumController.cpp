/*
 * Forwards an enum control's reads, edits, gestures and value names to one dispatcher parameter,
 * holding only the pointer to it. Since SetValue and GetValue both address the UI side, reading
 * never touches the processing side's storage.
 */
#include "dsp/element/ElementDispatcherEnumController.h"

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/ElementDispatcherParamEnum.h"

namespace Controller {

ElementDispatcherEnumController::ElementDispatcherEnumController(DSP::ElementDispatcherParamEnum* param) : param_(param)
{
}

ElementDispatcherEnumController::~ElementDispatcherEnumController() = default;

void ElementDispatcherEnumController::SetValue(const unsigned& value)
{
    // The record fires the change signal, which this controller repeats.
    param_->SetValue(DSP::ChangeOrigin::kSideUI, value, DSP::ChangeOrigin::kTagUser, DSP::ChangeOrigin::kSideUI);
}

unsigned ElementDispatcherEnumController::GetValue() const
{
    return param_->GetValue(DSP::ChangeOrigin::kSideUI);
}

void ElementDispatcherEnumController::OnGrab()
{
    // Must be balanced by OnRelease, which ends the edit begun here.
    param_->BeginEdit();
}

void ElementDispatcherEnumController::OnRelease()
{
    param_->EndEdit();
}

value_range<unsigned> ElementDispatcherEnumController::GetRange() const
{
    return param_->GetRange();
}

unsigned ElementDispatcherEnumController::GetDefaultValue() const
{
    return param_->GetDefaultValue();
}

String ElementDispatcherEnumController::GetValueName(unsigned value) const
{
    // The number is passed on without a range check here, so the parameter decides the text for
    // one outside GetRange.
    return param_->GetValueName(value);
}

} // namespace Controller
