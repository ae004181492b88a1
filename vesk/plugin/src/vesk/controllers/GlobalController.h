#pragma once

#include "kvbase/util/Object.h"

#include <cstdint>

namespace UI {

class VeskController;

// What the global controller tells the global view. UI thread.
class GlobalViewBase {
public:
    virtual void Refresh() = 0;
    virtual void UpdatePresetModified() = 0;

protected:
    ~GlobalViewBase() = default;
};

// The preset-modified display, the MIDI-learn switch and the root-note setting of the options
// view. UI thread.
class GlobalController : public Object {
public:
    explicit GlobalController(VeskController* root);
    ~GlobalController() override;

    void SetView(GlobalViewBase* view) { view_ = view; }
    bool IsPresetModified() const { return presetModified_; }
    // The view hears of a change only.
    void SetPresetModified(bool modified);
    void Refresh();
    // A change reaches the synth element's "MIDI_Learn_Enabled", the root view and every
    // controller.
    void SetMIDILearnEnabled(bool enabled);
    bool IsMIDILearnEnabled() const { return midiLearn_; }
    // 0 "Auto-detect root note", 1 "Set root note to C4", 2 "Don't change root note".
    uint32_t ReadRootNoteUpdateMode() const;
    void WriteRootNoteUpdateMode(uint32_t mode);

private:
    GlobalViewBase* view_ = nullptr;
    VeskController* root_;
    bool midiLearn_ = false;
    bool presetModified_ = false;
};

} // namespace UI
