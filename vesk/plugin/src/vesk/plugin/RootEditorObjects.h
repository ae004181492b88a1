#pragma once

#include "vesk/synth/EditorObjects.h"

#include <memory>

namespace UI {

// The editor objects of the plug-in and the standalone program, as the set's
// factory: the root controller at once, then its controllers, with every
// routing change an undo step.
std::unique_ptr<DSP::Vesk::EditorObjects> MakeEditorObjects(const DSP::Vesk::EditorObjects::Context& context);

} // namespace UI
