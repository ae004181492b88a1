#pragma once

#include "ui/core/Window.h"

#include "kvbase/util/CheckedValue.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <set>
#include <vector>

namespace Controller {
class FloatParam;
}

namespace UI {

class DIBits;
class DraggableBitmap;
class Font;
class MIDINoteScale;
class StretchableBits;
class Text;
template <typename T> class ParamView;

// What the keyboard asks of a note display beside it: it forwards mouse events in forward mode
// and shows the note under the mouse. UI thread.
class PianoRollNoteDisplay {
public:
    virtual void ForwardMouseDown(const Point& point, unsigned flags) = 0;
    virtual void ForwardMouseUp(const Point& point, unsigned flags) = 0;
    virtual void ForwardMouseMove(const Point& point, unsigned flags) = 0;
    virtual bool WheelZoom(const Point& point, int delta, unsigned flags) = 0;
    virtual void HighlightNote(unsigned note) = 0;
    virtual void ClearHighlight() = 0;
    virtual void SetZoomFloor(float pixelsPerNote, bool enabled) = 0;

protected:
    ~PianoRollNoteDisplay() = default;
};

// The horizontal piano keyboard: MIDI notes 0-127 as skinned keys from a scrollable lowest note.
// Presses become note-on and note-off notifications; notes held, latched or reported sounding by
// the owner are drawn down; a draggable marker edits the bound root-note parameter; with the
// range check on, down keys outside the playable range use the invalid images. It talks to
// nothing by itself: its owner connects the notifications and feeds it state. UI thread only.
class PianoRollKeyboard : public Window {
public:
    enum Mode { kForward = 0, kToggle = 1, kPlay = 2, kLatch = 4 };
    enum MarkerState { kMarkerOnKey = 0, kRootBelow = 1, kRootAbove = 2, kNoRoot = 3 };

    struct Key {
        unsigned note = 0;
        int left = 0, right = -1, top = 0, bottom = -1; // inclusive, keyboard coordinates
        bool black = false;
    };

    PianoRollKeyboard(Frame* frame, Window* parent, const String& name, PianoRollNoteDisplay* display,
                      MIDINoteScale* scale, int mode);
    ~PianoRollKeyboard() override;

    boost::signals2::signal<void(checked_value<unsigned>)> NoteOnSignal;
    boost::signals2::signal<void(checked_value<unsigned>)> NoteOffSignal;
    boost::signals2::signal<void(unsigned, bool)> LatchSignal;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    void OnHide() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;

    void SetRootNote(checked_value<unsigned> note);
    checked_value<unsigned> GetRootNote() const { return rootNote_; }
    void BindRootNoteParameter(const String& keyPath);
    Controller::FloatParam* GetRootNoteParameter() const;
    // root - 12 x octaves .. root + 12 x octaves, clamped to the notes; nothing without a root.
    void SetPlayableRange(int octaves);
    int GetPlayableLow() const { return playableLow_; }
    int GetPlayableHigh() const { return playableHigh_; }
    void SetRangeCheck(bool on) { rangeCheck_ = on; }
    bool GetRangeCheck() const { return rangeCheck_; }
    void SetLabelMode(int mode) { labelMode_ = mode; }
    int GetLabelMode() const { return labelMode_; }
    void SetLabelOctave(bool on) { labelOctave_ = on; }
    bool GetLabelOctave() const { return labelOctave_; }

    // No redraw: the owner invalidates after a batch.
    void SetNoteShown(unsigned note, bool shown);
    void ClearShownNotes();
    bool IsHeldNote(unsigned note) const { return heldNote_ && *heldNote_ == note; }
    checked_value<unsigned> GetHeldNote() const { return heldNote_; }
    bool IsNoteShown(unsigned note) const { return shown_.count(note) != 0; }
    bool ShowsWholeRange() const { return wholeRange_; }

    void OctaveDown();
    void OctaveUp();

    // The key under the point (the black key where both match); with x only, the nearest end.
    const Key* HitTestKey(const Point& point, bool useY) const;
    const std::vector<Key>& GetKeys() const { return keys_; }
    unsigned GetStartNote() const { return startNote_; }
    int GetMarkerState() const { return markerState_; }
    DraggableBitmap* GetMarker() const { return marker_; }
    Text* GetMarkerText() const { return markerText_; }
    // The label size the last draw used.
    int GetLabelSize() const { return labelSize_; }
    // Down when held XOR shown; the image a key is drawn with.
    bool IsKeyDown(unsigned note) const { return IsHeldNote(note) != IsNoteShown(note); }
    const std::shared_ptr<DIBits>& KeyImage(const Key& key) const;

    static bool IsBlackNote(unsigned note);

private:
    void LayoutKeys();
    void UpdateMarker();
    void ScrollToRoot();
    void Scroll(bool up);
    void OnMarkerMoved(const Point& point);
    void OnMarkerReleased();
    void OnDesignPropertyChanged();
    // The note-off a held key owes when the keyboard stops hearing the mouse.
    void DropHeldNote();
    void ShowHighlight();
    void ClearHighlight();
    int Metric(const char* name) const;

    PianoRollNoteDisplay* display_;
    MIDINoteScale* scale_;
    std::vector<Key> keys_;
    checked_value<unsigned> heldNote_;
    int mode_;
    unsigned labelFontIndex_ = 2;
    std::unique_ptr<Font> labelFont_;
    int labelFontSize_ = 0;
    int labelSize_ = 0;
    int labelMode_ = 0;
    bool labelOctave_ = false;
    std::set<unsigned> shown_;
    bool wholeRange_ = false;
    unsigned startNote_ = 24;
    DraggableBitmap* marker_ = nullptr;
    Text* markerText_ = nullptr;
    std::shared_ptr<DIBits> white_, black_, whitePressed_, blackPressed_, whiteInvalid_, blackInvalid_;
    std::shared_ptr<DIBits> rootDown_, rootUp_;
    std::unique_ptr<StretchableBits> border_;
    checked_value<unsigned> rootNote_;
    int playableLow_ = 1;
    int playableHigh_ = 0;
    bool rangeCheck_ = false;
    std::shared_ptr<ParamView<float>> rootView_;
    int markerState_ = kNoRoot;
    boost::signals2::scoped_connection undoConnection_;
    boost::signals2::scoped_connection rootConnection_;
    boost::signals2::scoped_connection scaleConnection_;
    std::vector<boost::signals2::scoped_connection> markerConnections_;
};

} // namespace UI
