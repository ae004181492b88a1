/*
 * Picks the editor states that can be reached by clicking and walks a live window into one of
 * them. Walk compares the resting pictures before and after each click, so a click without visible
 * effect ends the walk with a failure.
 */
#include "program-rig/ClickedStates.h"

#include "program-rig/ProgramWindow.h"
#include "program-rig/X11Capture.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ProgramRig {

std::vector<PluginHost::EditorState> ClickedStates()
{
    std::vector<PluginHost::EditorState> states;
    for (const PluginHost::EditorState& state : PluginHost::EditorStates()) {
        const bool clicks = std::all_of(state.actions.begin(), state.actions.end(), [](const auto& action) {
            return action.kind == PluginHost::EditorAction::kClick;
        });
        // all_of is true for an empty list, so a state without actions gets this far and stays
        // only if it needs no sample. States with clicks stay either way.
        if (clicks && (!state.actions.empty() || !state.sample))
            states.push_back(state);
    }
    return states;
}

std::vector<uint32_t> Walk(Display* display, ::Window window, const PluginHost::EditorState& state,
                           std::string& failure)
{
    std::optional<std::vector<uint32_t>> before = AtRest(display, window);
    if (!before) {
        failure = "the window never came to rest";
        return {};
    }
    for (const PluginHost::EditorAction& action : state.actions) {
        // Action positions count from the editor's top edge, which lies kMenuBand below the
        // window's.
        ClickX11Window(display, window, action.x, action.y + kMenuBand);
        MoveX11Pointer(display, window, kWindowWidth - 1, kWindowHeight - 1);
        std::optional<std::vector<uint32_t>> after = AtRest(display, window);
        if (!after) {
            failure = std::string("the window never came to rest after the click on ") + action.target;
            return {};
        }
        if (*after == *before) {
            failure = std::string("the click on ") + action.target + " changed nothing";
            return {};
        }
        // Each click is measured against the picture just before it, not the opening one, so a
        // later click may lead back to an earlier look.
        before = std::move(after);
    }
    return std::move(*before);
}

} // namespace ProgramRig
