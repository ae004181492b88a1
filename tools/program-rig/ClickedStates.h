#pragma once

// The program's main window driven into the editor's states that clicks alone reach, the clicks
// the test host's gallery gives the plug-in's editor, given below the menu band.

#include "plugin-test-host/EditorStates.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ProgramRig {

// The states of EditorStates() made of clicks only, but those that differ from another by the
// sample alone (the program starts without one): a state with no clicks is the program as it opens.
std::vector<PluginHost::EditorState> ClickedStates();

// Each click of the state given to the window at rest, the pointer then moved off the editor so that
// no hover light stays, each followed by a wait for rest. The last picture at rest, or empty with
// the failure (a click that changed nothing, a window that never came to rest).
std::vector<uint32_t> Walk(Display* display, ::Window window, const PluginHost::EditorState& state,
                           std::string& failure);

} // namespace ProgramRig
