#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <functional>

namespace DSP {
class DSPSet;
}
namespace Util {
class ConfigFile;
}

namespace UI {

// What the main window asks of the editor's root view: its idle step, its help actions and the
// request for the audio hardware dialog. The program hosts the synthesizer's editor
// (VeskEditorView); this base alone is an empty frame that paints nothing and ignores the help
// actions, for checks of the program that need no editor. UI thread only.
class EditorView : public Window {
public:
    // Fired by the editor's "Audio Hardware Setup..." button.
    boost::signals2::signal<void()> AudioSetupRequested;

    EditorView(Frame* frame, Window* parent) : Window(frame, parent, "EditorView") {}

    // Each tick of the main window, before the canvas updates.
    virtual void OnIdle() {}
    // Help actions 0-4: help document, tutorial, tutorial videos, sounds, about.
    virtual void OpenHelpResource(int /*action*/) {}
};

// Builds the root view in the frame (no parent) over the element set and settings store.
using EditorViewFactory = std::function<EditorView*(Frame*, DSP::DSPSet*, Util::ConfigFile*)>;

} // namespace UI
