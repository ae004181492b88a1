/*
 * Passes loop point reads and writes straight to the synth element, for whichever pool the root
 * has selected at the moment of the call. No frame is stored here, so a change of selected pool
 * shows at the next read, and without an element reads give 0 and writes do nothing.
 */
#include "vesk/controllers/TimeController.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/synth/element/VeskElement.h"

namespace UI {

TimeController::TimeController(VeskController* root) : Object(String("TimeController")), root_(root)
{
}

TimeController::~TimeController() = default;

uint64_t TimeController::GetLoopStart() const
{
    const auto element = root_->GetVeskElement();
    return element ? element->GetPoolLoopStartFrame(root_->GetSelectedPool()) : 0;
}

uint64_t TimeController::GetLoopEnd() const
{
    const auto element = root_->GetVeskElement();
    return element ? element->GetPoolLoopEndFrame(root_->GetSelectedPool()) : 0;
}

void TimeController::SetLoopStart(uint64_t frame)
{
    if (const auto element = root_->GetVeskElement())
        element->SetPoolLoopStartFrame(root_->GetSelectedPool(), frame);
}

void TimeController::SetLoopEnd(uint64_t frame)
{
    if (const auto element = root_->GetVeskElement())
        element->SetPoolLoopEndFrame(root_->GetSelectedPool(), frame);
}

void TimeController::Refresh()
{
    // Null until SetView has been called.
    if (view_)
        view_->Refresh();
}

} // namespace UI
