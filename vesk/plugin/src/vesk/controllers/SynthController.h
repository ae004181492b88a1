#pragma once

#include "kvbase/util/Object.h"
#include "kvbase/util/text/String.h"
#include "ui/core/PlatformSupportFactory.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>

namespace UI {

class VeskController;

// What a synth controller tells the view of its pool. UI thread.
class SynthViewBase {
public:
    virtual void Refresh() = 0;

protected:
    ~SynthViewBase() = default;
};

// The editor's handle on one sample pool of the synth element: loading a sample into it
// (with a dialog or from a path) with the checks and messages, clearing it, its key range
// and root note, the loop set to the selection and the playback start inside it. The main
// instance works on the root's selected pool, a bound one on its own. UI thread.
class SynthController : public Object {
public:
    SynthController(VeskController* root, uint32_t pool, bool bound);
    ~SynthController() override;
    SynthController(const SynthController&) = delete;
    SynthController& operator=(const SynthController&) = delete;

    void SetView(SynthViewBase* view) { view_ = view; }
    SynthViewBase* GetView() const { return view_; }

    uint32_t GetPoolIndex() const;
    // The last component of the pool's file, with or without its extension; empty without one.
    String GetSampleName(bool withExtension) const;
    String GetSamplePath() const;

    int32_t GetLowKey() const;
    int32_t GetHighKey() const;
    float GetRootNote() const;
    // Whether the key changed; it does not move past the other end of the range.
    bool SetLowKey(uint32_t note);
    bool SetHighKey(uint32_t note);
    void SetLowKeyValue(float note);
    void SetHighKeyValue(float note);
    void SetRootNote(float note);

    // The first sample of the selection plus the start offset; absent without a selection.
    std::optional<uint64_t> GetSelectionPlayStart() const;
    // Only before the selection's last sample.
    void SetSelectionPlayStart(uint64_t position);
    // The loop over the selection, or over the whole clip without one.
    void SetLoopToSelection();
    void PitchModeChanged(int32_t mode);
    // Resets the pool's parameters (only those of copy group 2 unless complete) and
    // removes its sample.
    void ClearPool(bool complete);

    void ShowLoadSampleDialog();
    // The dialog comes up over owner, the window it was asked from (0: the editor's).
    void LoadSampleWithDialog(uint32_t pool, Native::NativeWindow owner = 0);
    void LoadSampleFile(const String& path, uint32_t pool);
    void Refresh();

    boost::signals2::signal<void()> KeyMappingChanged;
    boost::signals2::signal<void()> SampleChanged;
    boost::signals2::signal<void()> SettingsChanged;
    boost::signals2::signal<void()> StartOffsetChanged;
    boost::signals2::signal<void()> PoolCleared;
    // A user edit worth marking the preset modified.
    boost::signals2::signal<void()> Edited;

private:
    void SetKeyParam(const char* pattern, float note);
    float Float(const char* pattern) const;
    void ShowMessage(const String& caption, const String& text) const;

    uint32_t pool_;
    bool bound_;
    SynthViewBase* view_ = nullptr;
    VeskController* root_;
};

} // namespace UI
