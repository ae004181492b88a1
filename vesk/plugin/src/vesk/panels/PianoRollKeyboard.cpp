/*
 * Shows a horizontal strip of piano keys, sends notes on and off for the mouse and carries a
 * draggable root note marker. LayoutKeys turns the start note and the width into the key list that
 * drawing, hit testing, scrolling and the marker share, so UpdateMarker has to follow each new
 * layout. A mouse press sets heldNote_, the note sounding under the button, while shown_ holds the
 * notes marked as down. SetRootNote is where the root changes, whether the bound parameter, the
 * marker or a caller asks for it.
 */
#include "vesk/panels/PianoRollKeyboard.h"

#include "vesk/display/MIDINoteScale.h"
#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/DrawerGaps.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/ParamView.h"
#include "ui/controls/StretchableBits.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PropertyTypes.h"

#include "kvbase/util/params/FloatParam.h"
#include "kvbase/util/text/NoteNames.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace UI {

namespace {

constexpr unsigned kHighestNote = 127;
constexpr uint32_t kBlack = 0xff000000u;
constexpr const char* kKeyFolder = "UI/png/Skin/Misc/Keyboard/";

// Throws instead of returning null, so construction fails on a missing image and Draw can
// dereference the key images without testing them.
std::shared_ptr<DIBits> LoadImage(const String& name)
{
    std::shared_ptr<DIBits> image = GetImageResource(name);
    if (!image)
        throw std::runtime_error(String("Can't find embedded file %1").Arg(name).CStr());
    return image;
}

std::shared_ptr<DIBits> LoadKeyImage(const char* name)
{
    return LoadImage(String(kKeyFolder) + name);
}

// Counts the white notes from the given one up to 127, both included: 75 from note 0, 5 from note
// 120.
unsigned WhiteNotesFrom(unsigned first)
{
    unsigned count = 0;
    for (unsigned note = first; note <= kHighestNote; ++note)
        count += PianoRollKeyboard::IsBlackNote(note) ? 0u : 1u;
    return count;
}

String LabelName(unsigned note, bool octave)
{
    return MIDI::FormatNoteName(int(note), octave).Replace(String(" "), String());
}

} // namespace

bool PianoRollKeyboard::IsBlackNote(unsigned note)
{
    return !MIDI::IsWhiteKey(int(note));
}

PianoRollKeyboard::PianoRollKeyboard(Frame* frame, Window* parent, const String& name, PianoRollNoteDisplay* display,
                                     MIDINoteScale* scale, int mode)
    : Window(frame, parent, name), display_(display), scale_(scale), mode_(mode)
{
    const struct {
        const char* name;
        int value;
    } metrics[] = {{"Black Key Offset", 1}, {"Marker Y Offset", 10}, {"Marker X Offset", 3}};
    for (const auto& metric : metrics) {
        AddProperty<int>(metric.name, PropertyType::kInt, metric.value);
        ConnectChanged(metric.name, [this] { OnDesignPropertyChanged(); });
    }
    SetTracksHover(true);

    if (display_)
        display_->SetZoomFloor(6.0f, true);
    if (scale_)
        scaleConnection_ = scale_->rangeChanged.connect([this] { InvalidateAll(); });

    white_ = LoadKeyImage("kbd_key_white.png");
    black_ = LoadKeyImage("kbd_key_black.png");
    whitePressed_ = LoadKeyImage("kbd_key_white_pressed.png");
    blackPressed_ = LoadKeyImage("kbd_key_black_pressed.png");
    whiteInvalid_ = LoadKeyImage("kbd_key_white_invalid.png");
    blackInvalid_ = LoadKeyImage("kbd_key_black_invalid.png");
    rootDown_ = LoadImage(String("UI/png/Skin/Misc/root_note_down_octave.png"));
    rootUp_ = LoadImage(String("UI/png/Skin/Misc/root_note_up_octave.png"));
    const String borderName = String(kKeyFolder) + "keyboard_border.png";
    // The result is dropped; the call is there for its exception, so that a missing border image
    // is reported like the others.
    LoadImage(borderName);
    border_ = std::make_unique<StretchableBits>(borderName, 1, 1, 1, 1);

    // The marker is a child of the keyboard's parent, not of the keyboard, so its position is in
    // the parent's coordinates and has to be converted in UpdateMarker and OnMarkerMoved.
    marker_ = new DraggableBitmap(frame, parent, String("Marker Bitmap"),
                                  LoadImage(String("UI/png/Skin/Misc/root_note_back.png")));
    markerText_ = new Text(frame, marker_, String("Marker Text"), String(), std::nullopt, kLayoutFull, Point {0, 0},
                           kBlack, std::nullopt, false);
    markerText_->SetWidth(18);
    markerText_->SetProperty<HAlignment>("HAlignment", HAlignment::kCenter);
    marker_->Hide();
    markerConnections_.emplace_back(
        marker_->Moved.connect([this](const Point& point, unsigned) { OnMarkerMoved(point); }));
    markerConnections_.emplace_back(marker_->Released.connect([this](const Point&, unsigned) { OnMarkerReleased(); }));

    rootView_ = std::make_shared<ParamView<float>>(marker_, true);
    SetProperty<String>("UndoPrefix", String("Piano Roll Root Note"));
    undoConnection_ = UndoLabelSignal.connect([this](const String& label) { SendAddToUndoStack(this, label); });
}

PianoRollKeyboard::~PianoRollKeyboard()
{
    // Comes first so that a note still sounding gets its note off while the signals are connected.
    DropHeldNote();
    markerConnections_.clear();
    rootConnection_.disconnect();
    undoConnection_.disconnect();
}

int PianoRollKeyboard::Metric(const char* name) const
{
    return GetProperty<int>(name).ValueOr(0);
}

void PianoRollKeyboard::OnDesignPropertyChanged()
{
    LayoutKeys();
    UpdateMarker();
    InvalidateAll();
}

void PianoRollKeyboard::OnBoundsChanged()
{
    border_->SetSize(Width(), Height());
    OnDesignPropertyChanged();
}

// Rebuilds the keys in ascending note order, with inclusive edges. Pointers from HitTestKey point
// into this list and are dead after the call. Without a width the list stays empty, which the
// other methods have to expect.
void PianoRollKeyboard::LayoutKeys()
{
    keys_.clear();
    const int width = Width(), height = Height();
    const int w = white_->Width(), bw = black_->Width(), bh = black_->Height();
    if (width <= 0 || w <= 0)
        return;
    // Rounded up so that a white key cut by the right edge is included: 100 pixels with keys 12
    // wide give 9.
    const unsigned n = unsigned(std::ceil(float(width) / float(w)));

    // Too few white notes above the start would leave the strip partly empty, so the start moves
    // down until it is filled. From 120 there are 5; if 10 are needed, 119, 117, 115, 113 and 112
    // are added and the layout begins at 112. startNote_ itself is not changed here.
    unsigned s = std::min(startNote_, kHighestNote);
    unsigned covered = WhiteNotesFrom(s);
    for (unsigned note = s; covered < n && note-- > 0;) {
        if (!IsBlackNote(note)) {
            s = note;
            ++covered;
        }
    }
    const unsigned g = std::min(n, WhiteNotesFrom(s));
    // True when all white keys together are narrower than the strip; they are then centred. With
    // 75 keys of 10 pixels in a width of 1000, 250 are left over and the first key starts at 125.
    wholeRange_ = int(g) * w < width;
    const int offset = wholeRange_ ? int(std::trunc(float(width - int(g) * w) * 0.5f)) : 0;

    auto add = [&](unsigned note, int left, bool black) {
        keys_.push_back({note, left, left + (black ? bw : w) - 1, 0, black ? bh - 1 : height - 1, black});
    };
    // A black key just below the first white one reaches into the strip with its right half, so it
    // is added although its note lies before the range.
    if (s > 0 && IsBlackNote(s - 1))
        add(s - 1, offset - bw / 2, true);
    int x = 0;
    unsigned whites = 0;
    unsigned note = s;
    for (; note <= kHighestNote && whites < g; ++note) {
        // A black key is centred on the border between its neighbours: x is already the left edge
        // of the next white key, and black keys do not advance it.
        if (IsBlackNote(note)) {
            add(note, offset + x - bw / 2, true);
        } else {
            add(note, offset + x, false);
            x += w;
            ++whites;
        }
    }
    // The loop ends with the last white key, so a black key after it, whose left half is still
    // visible, is added separately.
    if (note < kHighestNote && IsBlackNote(note))
        add(note, offset + int(g) * w - bw / 2, true);
}

// Finds the key at a point in the keyboard's own coordinates. Black keys lie over white ones, so a
// black key wins where both contain the point. Without useY only the column counts, and a point
// beyond the ends gets the nearest end key instead of null.
const PianoRollKeyboard::Key* PianoRollKeyboard::HitTestKey(const Point& point, bool useY) const
{
    const Key* found = nullptr;
    for (const Key& key : keys_) {
        if (point.x < key.left || point.x > key.right)
            continue;
        if (useY && (point.y < key.top || point.y > key.bottom))
            continue;
        if (found == nullptr || (key.black && !found->black))
            found = &key;
    }
    if (found != nullptr || useY || keys_.empty())
        return found;
    return point.x > keys_.front().left ? &keys_.back() : &keys_.front();
}

const std::shared_ptr<DIBits>& PianoRollKeyboard::KeyImage(const Key& key) const
{
    if (!IsKeyDown(key.note))
        return key.black ? black_ : white_;
    // Playable limits matter only for keys that are down; a key that is up looks the same inside
    // and outside the range.
    const bool invalid = rangeCheck_ && (int(key.note) < playableLow_ || int(key.note) > playableHigh_);
    if (invalid)
        return key.black ? blackInvalid_ : whiteInvalid_;
    return key.black ? blackPressed_ : whitePressed_;
}

void PianoRollKeyboard::Draw(DrawContext& context)
{
    const unsigned alpha = GetEffectiveAlpha();
    const int minSize = GetPaletteInt("PianoRollLabelMinSize").value_or(9);
    const int maxSize = GetPaletteInt("PianoRollLabelMaxSize").value_or(12);
    // Labels take the note height less 2, within the palette's limits. With the defaults 9 and 12,
    // a height of 13 gives 11, and a height of 8 gives 6 and is raised to 9.
    int size = (scale_ ? scale_->PixelsPerNoteVertical() : 0) - 2;
    if (size < minSize)
        size = minSize;
    else if (size > maxSize)
        size = maxSize;
    labelSize_ = size;
    // The font is made again only when the size changes. If the canvas has no base font yet, the
    // old state stays and the next drawing tries again.
    if (!labelFont_ || labelFontSize_ != size) {
        const Canvas* canvas = GetCanvas();
        const std::shared_ptr<Font> base = canvas ? canvas->GetFont(labelFontIndex_, false) : nullptr;
        if (base) {
            FontDescription description = base->GetDescription();
            description.size = float(size);
            labelFont_ = std::make_unique<Font>(GetCanvas(), description);
            labelFontSize_ = size;
        }
    }

    // Below 5 pixels a note no keys are drawn, and OnMouseDown refuses presses at the same limit,
    // so invisible keys cannot be played.
    if (scale_ && scale_->PixelsPerNoteHorizontal() >= 5) {
        const uint32_t labelColor = GetPaletteColor(String("PianoRollWhiteKeyLabelColor")).value_or(0x99343434u);
        // The label colour's own alpha is scaled by the window's: 0x99 is 153, and with a window
        // alpha of 128 the label gets 77. The colour is then passed as opaque, since the alpha
        // goes separately.
        const unsigned labelAlpha = unsigned(std::lround(double(labelColor >> 24) * double(alpha) / 255.0));
        for (const Key& key : keys_) {
            if (key.black)
                continue;
            const DIBits& image = *KeyImage(key);
            context.DrawImage(image, image.Bounds(), {key.left + 1, key.top + 1}, alpha);
            // Mode 2 labels each white key, mode 1 only the notes divisible by 12, which are the
            // Cs; other modes label none.
            const bool labelled = labelMode_ == 2 || (labelMode_ == 1 && key.note % 12 == 0);
            if (!labelled || !labelFont_)
                continue;
            const String text = LabelName(key.note, labelOctave_);
            const int x = key.left + (key.right - key.left + 1) / 2 - labelFont_->GetStringWidth(text) / 2;
            const int y = Height() - labelFont_->GetLineHeight() - 4;
            context.DrawText(labelFont_.get(), {x, y}, text, labelColor | kBlack, labelAlpha);
        }
        // A second pass, because black keys overlap both neighbours and would be partly covered if
        // drawn in note order with the white ones.
        for (const Key& key : keys_) {
            if (!key.black)
                continue;
            const DIBits& image = *KeyImage(key);
            context.DrawImage(image, image.Bounds(), {key.left, key.top + 1}, alpha);
        }
    }
    if (!wholeRange_) {
        context.DrawLine(0, 0, Width() - 1, 0, kBlack, false, alpha);
        context.DrawLine(0, Height() - 1, Width() - 1, Height() - 1, kBlack, false, alpha);
        context.DrawRect(LocalBounds(), 0, kBlack, alpha);
    }
    if (markerState_ == kRootBelow)
        context.DrawImage(*rootDown_, rootDown_->Bounds(), {1, Metric("Marker Y Offset")}, alpha);
    else if (markerState_ == kRootAbove)
        context.DrawImage(*rootUp_, rootUp_->Bounds(), {Width() - rootUp_->Width(), Metric("Marker Y Offset")}, alpha);
    if (const std::shared_ptr<DIBits>& border = border_->GetImage())
        context.DrawImage(*border, border->Bounds(), {0, 0}, alpha);
    Window::Draw(context);
}

void PianoRollKeyboard::ShowHighlight()
{
    if (display_ && heldNote_)
        display_->HighlightNote(*heldNote_);
}

void PianoRollKeyboard::ClearHighlight()
{
    if (display_)
        display_->ClearHighlight();
}

// In forward mode the display handles the press. Otherwise the note starts here, and it is either
// held until the release or, in latch mode or with shift, switched on or off at once.
bool PianoRollKeyboard::OnMouseDown(const MouseEvent& event)
{
    if (mode_ == kForward) {
        if (display_)
            display_->ForwardMouseDown(event.position, event.modifiers.Bits());
        return display_ != nullptr;
    }
    if (mode_ != kToggle && mode_ != kPlay && mode_ != kLatch)
        return false;
    if (!scale_ || scale_->PixelsPerNoteHorizontal() < 5)
        return false;
    // Captured even when no key is hit, so the matching release comes back here and gives the
    // capture up.
    GetFrame()->SetCaptureWindow(this);
    InvalidateAll();
    const Key* key = HitTestKey(event.position, true);
    if (key == nullptr)
        return true;
    heldNote_ = key->note;
    ShowHighlight();

    const bool shift = event.modifiers.Shift();
    if (mode_ != kLatch && !shift) {
        NoteOnSignal(heldNote_);
        return true;
    }
    const unsigned note = *heldNote_;
    // A press on a note not yet shown switches it on, a press on a shown one switches it off.
    const bool latched = shown_.count(note) == 0;
    if (latched) {
        shown_.insert(note);
        NoteOnSignal(note);
    } else {
        shown_.erase(note);
        NoteOffSignal(note);
    }
    LatchSignal(note, latched);
    // The note is settled by the press. With heldNote_ empty, the following moves do nothing and
    // the release only ends the capture.
    heldNote_ = {};
    ClearHighlight();
    InvalidateAll();
    return true;
}

// Dragging with a held note plays the keys passed over. Without one the move is not handled.
bool PianoRollKeyboard::OnMouseMove(const MouseEvent& event)
{
    if (mode_ == kForward) {
        if (display_)
            display_->ForwardMouseMove(event.position, event.modifiers.Bits());
        return display_ != nullptr;
    }
    if ((mode_ != kToggle && mode_ != kPlay && mode_ != kLatch) || !heldNote_)
        return false;
    // A capture taken away without a release still ends the note.
    if (GetFrame()->GetCaptureWindow() != this) {
        DropHeldNote();
        return false;
    }
    // A point that hits no key keeps the last note sounding, so leaving the strip does not end it.
    if (const Key* key = HitTestKey(event.position, true); key != nullptr && key->note != *heldNote_) {
        // The old note is kept aside because its note off goes out after the new note on; the two
        // overlap for a moment.
        const checked_value<unsigned> old = heldNote_;
        heldNote_ = key->note;
        NoteOnSignal(heldNote_);
        NoteOffSignal(old);
        ShowHighlight();
    }
    InvalidateAll();
    return true;
}

bool PianoRollKeyboard::OnMouseUp(const MouseEvent& event)
{
    if (mode_ == kForward) {
        if (display_)
            display_->ForwardMouseUp(event.position, event.modifiers.Bits());
        return display_ != nullptr;
    }
    if (mode_ != kToggle && mode_ != kPlay && mode_ != kLatch)
        return false;
    // The capture went elsewhere before the release, so the note is ended without latching it.
    if (GetFrame()->GetCaptureWindow() != this) {
        DropHeldNote();
        return false;
    }
    GetFrame()->ReleaseCapture();
    // Empty when the press hit no key or already switched the note by latching.
    if (!heldNote_)
        return true;
    const unsigned note = *heldNote_;
    bool latched = false;
    // In toggle mode the release decides. The first click on a key adds it to the shown notes and
    // leaves it sounding; the second removes it and ends it.
    if (mode_ == kToggle) {
        latched = shown_.count(note) == 0;
        if (latched)
            shown_.insert(note);
        else
            shown_.erase(note);
    } else if (mode_ == kPlay && shown_.erase(note) != 0) {
        NoteOffSignal(note);
    }
    LatchSignal(note, latched);
    // Toggle mode: a latching release leaves the note sounding, an unlatching one ends it.
    if (mode_ == kPlay || (mode_ == kToggle && !latched))
        NoteOffSignal(note);
    heldNote_ = {};
    ClearHighlight();
    InvalidateAll();
    return true;
}

// Ends the held note without latching it. Does nothing when no note is held, so it can be called
// at each point where a note might be left hanging.
void PianoRollKeyboard::DropHeldNote()
{
    if (!heldNote_)
        return;
    const checked_value<unsigned> note = heldNote_;
    // Emptied before the capture is released and the signal sent, so a call back into this method
    // from either finds nothing to end.
    heldNote_ = {};
    if (Frame* frame = GetFrame(); frame != nullptr && frame->GetCaptureWindow() == this)
        frame->ReleaseCapture();
    NoteOffSignal(note);
    ClearHighlight();
    InvalidateAll();
}

void PianoRollKeyboard::OnHide()
{
    // A hidden keyboard may get no release, so the note is ended here.
    DropHeldNote();
}

bool PianoRollKeyboard::OnMouseWheel(const MouseEvent& event)
{
    return display_ != nullptr && display_->WheelZoom(event.position, event.wheelDelta, event.modifiers.Bits());
}

// Changes only the set: it sends no signal and asks for no repaint, unlike ClearShownNotes, which
// repaints.
void PianoRollKeyboard::SetNoteShown(unsigned note, bool shown)
{
    if (shown)
        shown_.insert(note);
    else
        shown_.erase(note);
}

void PianoRollKeyboard::ClearShownNotes()
{
    shown_.clear();
    InvalidateAll();
}

// Moves the start to the next multiple of 12 in the given direction, then stores the first white
// key the layout really shows. That write-back matters near the top, where LayoutKeys begins lower
// than asked.
void PianoRollKeyboard::Scroll(bool up)
{
    auto firstWhite = [this]() -> checked_value<unsigned> {
        for (const Key& key : keys_)
            if (!key.black)
                return key.note;
        return {};
    };
    if (const checked_value<unsigned> first = firstWhite())
        startNote_ = *first;
    // From 65, up goes to 77 / 12 * 12 = 72 and down to 64 / 12 * 12 = 60. From 60, down goes to
    // 48. Zero is kept out of the downward step because the unsigned subtraction would wrap.
    if (up)
        startNote_ = std::min((startNote_ + 12) / 12 * 12, kHighestNote);
    else if (startNote_ != 0)
        startNote_ = (startNote_ - 1) / 12 * 12;
    LayoutKeys();
    if (const checked_value<unsigned> first = firstWhite())
        startNote_ = *first;
    UpdateMarker();
    InvalidateAll();
}

void PianoRollKeyboard::OctaveDown()
{
    Scroll(false);
}

void PianoRollKeyboard::OctaveUp()
{
    Scroll(true);
}

// Scrolls by whole octaves, as few as bring the root into the key list, and does nothing if it is
// already there.
void PianoRollKeyboard::ScrollToRoot()
{
    if (!rootNote_ || keys_.empty())
        return;
    const int root = int(*rootNote_), first = int(keys_.front().note), last = int(keys_.back().note);
    int start = int(startNote_);
    if (root < first) {
        // Rounds up to whole octaves: with the first key at 48 and the root at 40, 8 + 11 = 19
        // gives 1, so the start drops by 12.
        const int k = (first - root + 11) / 12;
        start = std::max(0, start - 12 * k);
    } else if (root <= last) {
        return;
    } else {
        const int k = (root - last + 11) / 12;
        // Keeps the strip from running past the top note: with 24 keys, a start above 104 is set
        // back to 128 - 24 = 104.
        const int span = last - first + 1;
        start += 12 * k;
        if (start + span - 1 > int(kHighestNote))
            start = 128 - span;
    }
    startNote_ = unsigned(std::max(0, start));
    LayoutKeys();
    UpdateMarker();
    InvalidateAll();
}

// Stores the root, moves the marker, scrolls to it and tells listeners of the parameter. An empty
// note removes the root.
void PianoRollKeyboard::SetRootNote(checked_value<unsigned> note)
{
    // Also ends the loop through the parameter: the valueChanged sent below comes back here
    // through the subscription and finds the note already stored.
    if (note == rootNote_)
        return;
    rootNote_ = note;
    UpdateMarker();
    InvalidateAll();
    ScrollToRoot();
    if (rootNote_)
        rootView_->GetController()->valueChanged(float(*rootNote_));
    else
        rootView_->SetController(nullptr);
}

// Binds the marker to the parameter at the key path. If the view ends on its private parameter
// nothing is subscribed, and the root then changes only through SetRootNote and the marker.
void PianoRollKeyboard::BindRootNoteParameter(const String& keyPath)
{
    rootView_->SetController(nullptr);
    rootView_->SetControllerKeyPath(keyPath);
    // One subscription: the parameter bound before no longer moves the marker.
    rootConnection_.disconnect();
    if (rootView_->IsBoundToPrivateParam())
        return;
    rootConnection_ = rootView_->GetController()->valueChanged.connect([this](const float& value) {
        // Parameter values are cut to whole notes within 0 to 127: 60.7 gives 60, -3 gives 0 and
        // 200 gives 127.
        SetRootNote(unsigned(std::clamp(std::trunc(value), 0.0f, float(kHighestNote))));
    });
}

Controller::FloatParam* PianoRollKeyboard::GetRootNoteParameter() const
{
    return rootView_->IsBoundToPrivateParam() ? nullptr : rootView_->GetController();
}

// Derives the limits from the current root: root 60 with 1 octave gives 48 to 72, and root 5 gives
// 0 to 17. They are not recomputed when the root changes, so this has to be called again then.
void PianoRollKeyboard::SetPlayableRange(int octaves)
{
    if (!rootNote_)
        return;
    const int root = int(*rootNote_);
    playableLow_ = std::clamp(root - 12 * octaves, 0, int(kHighestNote));
    playableHigh_ = std::clamp(root + 12 * octaves, 0, int(kHighestNote));
}

// Places the marker on the root's key, or hides it and records on which side the root lies, which
// Draw shows as an arrow at that edge.
void PianoRollKeyboard::UpdateMarker()
{
    auto hide = [this] {
        marker_->Hide();
        markerText_->Hide();
    };
    if (!rootNote_) {
        hide();
        markerState_ = kNoRoot;
    } else if (keys_.size() < 2) {
        hide();
    } else if (*rootNote_ < keys_.front().note) {
        markerState_ = kRootBelow;
        hide();
    } else {
        const auto last = keys_.end() - 1;
        // The search leaves out the last key, which may be cut by the edge. A root on it therefore
        // counts as above, and OnMarkerMoved refuses that key for the same reason.
        const auto key = std::find_if(keys_.begin(), last, [this](const Key& k) { return k.note == *rootNote_; });
        if (key == last) {
            markerState_ = kRootAbove;
            hide();
        } else {
            markerState_ = kMarkerOnKey;
            const int xOffset = Metric("Marker X Offset");
            const int centre = key->left + (key->right - key->left + 1) / 2;
            // The keyboard's own position is added because the marker lives in the parent's
            // coordinates.
            marker_->SetPosition(GetBounds().left + centre + xOffset - marker_->Width() / 2,
                                 GetBounds().top + Metric("Marker Y Offset"));
            markerText_->SetText(LabelName(*rootNote_, true));
            // The offset that shifted the marker to the right is taken off again here, so the text
            // stays centred on the key.
            markerText_->SetPosition(marker_->Width() / 2 - markerText_->Width() / 2 - xOffset, 0);
            marker_->Show();
            markerText_->Show();
        }
    }
    border_->SetWidth(Width());
}

// Turns a drag into a new root note. The point is relative to the marker, so it goes through the
// parent's coordinates into the keyboard's before the key is looked up by column alone.
void PianoRollKeyboard::OnMarkerMoved(const Point& point)
{
    if (!rootNote_)
        return;
    const Rect markerBounds = marker_->GetBounds(), bounds = GetBounds();
    const Point local {markerBounds.left + point.x - bounds.left, markerBounds.top + point.y - bounds.top};
    const Key* key = HitTestKey(local, false);
    if (key == nullptr || key == &keys_.back() || key->note == *rootNote_)
        return;
    // Copied because setting the parameter can scroll and rebuild the key list, which would leave
    // the pointer dangling.
    const unsigned note = key->note;
    rootView_->BeginGesture();
    rootView_->GetController()->SetValue(float(note));
    rootView_->EndGesture();
    // With a subscribed parameter the note may have arrived already and this returns at once; with
    // a private one it is what moves the root. UpdateMarker then puts the marker back on its key
    // in both cases.
    SetRootNote(note);
    UpdateMarker();
}

// The undo entry is made at the release, so a drag across many keys leaves one entry with the
// final value.
void PianoRollKeyboard::OnMarkerReleased()
{
    const String prefix = GetUndoPrefix();
    if (prefix.IsEmpty())
        return;
    const float value = rootView_->GetController()->GetValue();
    UndoLabelSignal(String("%1: %2%3").Arg(prefix).Arg(String::NumberFloat(value)).Arg(GetUndoUnits()));
}

} // namespace UI
