#pragma once

#include "standalone/app/EditorView.h"

#include <memory>

namespace UI {

class EditorFileDialogs;
class VeskController;
class VeskView;

// The synthesizer's editor in the program's main frame: the root view fills this window and
// answers the main window's idle ticks, help actions and audio set-up requests. UI thread only.
class VeskEditorView : public EditorView {
public:
    // set: the program's element set, whose root controller the editor works with.
    VeskEditorView(Frame* frame, DSP::DSPSet* set);
    ~VeskEditorView() override;

    void OnIdle() override;
    void OpenHelpResource(int action) override;
    void OnBoundsChanged() override;
    // The frame hands its keys to this window: the root view's own (Tab and Shift+Tab step the
    // pools) come first, as in the plug-in's editor.
    bool OnKeyDown(int key, unsigned modifiers, int repeat) override;

    VeskView* GetRootView() const { return view_; }

private:
    VeskController* controller_ = nullptr;
    // The editor's file and folder dialogs (load sample, library folder, patches) are drawn ones.
    std::unique_ptr<EditorFileDialogs> dialogs_;
    VeskView* view_ = nullptr;
};

} // namespace UI
