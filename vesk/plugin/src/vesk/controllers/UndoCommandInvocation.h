#pragma once

#include "vesk/ui/UndoRequest.h"

#include <boost/signals2/connection.hpp>

namespace Command {
class CommandManager;
}

namespace UI {

class VeskController;

// The root view's handler of "Add to Undo Stack": each request takes one snapshot, the preset
// marked modified.
boost::signals2::connection RegisterAddToUndoStack(Command::CommandManager& commands, VeskController* root);

} // namespace UI
