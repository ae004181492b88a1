/*
 * Passes the synth element's macro name changes on to the controller's own signal until
 * destruction; without an element nothing is connected.
 */
#include "vesk/controllers/MacroController.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/synth/element/VeskElement.h"

namespace UI {

MacroController::MacroController(VeskController* root) : Object(String("MacroController")), root_(root)
{
    if (const auto element = root_->GetVeskElement())
        Track(element->GetMacroNameChangedSignal().connect(NameChanged));
}

MacroController::~MacroController()
{
    DisconnectTracked();
}

} // namespace UI
