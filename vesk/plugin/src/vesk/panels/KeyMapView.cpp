/*
 * Edits the key range of four pools through bars drawn on a 128-note area. A press picks a row and
 * a drag mode, moves compute a new range from the one stored at the press, and SetRange writes it
 * to the pool's synth controller. Refresh then reads the ranges back into rows_, which drawing and
 * hit testing use. The scrub texts change their parameters themselves and only trigger that
 * Refresh. A drag adds its undo state once, on release.
 */
#include "vesk/panels/KeyMapView.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/widgets/VeskMIDIScrubText.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace UI {

namespace {

constexpr int kHighestNote = 127;
constexpr int kHorizontalResizeCursor = 7;
constexpr const char* kPrefix = "dsp.Vesk Element.";

} // namespace

// Creates the controls of all four rows, then sets the size, starts the timer and loads the
// current ranges. Parameter names and window names carry the row number 0..3.
KeyMapView::KeyMapView(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : Window(frame, parent, name), controller_(controller), rows_(4)
{
    const auto images = [](const char* offPressed, const char* off, const char* onPressed, const char* on) {
        return std::array<std::shared_ptr<DIBits>, 4> {
            GetImageResource(String(offPressed)), GetImageResource(String(off)), GetImageResource(String(onPressed)),
            GetImageResource(String(on))};
    };
    const auto muteImages = images(
        "UI/png/Skin/Buttons/MuteButton_Off_Pressed.png", "UI/png/Skin/Buttons/MuteButton_Off_Normal.png",
        "UI/png/Skin/Buttons/MuteButton_On_Pressed.png", "UI/png/Skin/Buttons/MuteButton_On_Normal.png");
    const auto soloImages = images(
        "UI/png/Skin/Buttons/PianoView/solo_off_down.png", "UI/png/Skin/Buttons/PianoView/solo_off_up.png",
        "UI/png/Skin/Buttons/PianoView/solo_on_down.png", "UI/png/Skin/Buttons/PianoView/solo_on_up.png");
    if (controller_ != nullptr)
        connections_.emplace_back(controller_->MuteSoloToggled.connect([this] { OnMuteSoloToggled(); }));
    for (unsigned i = 0; i < 4; ++i) {
        KeyMapEntry& row = rows_[i];
        const auto button = [&](const char* name, const char* parameter, unsigned tab,
                                const std::array<std::shared_ptr<DIBits>, 4>& skin) {
            auto* b = new VeskProperOnOffButton(frame, this, String(name).ArgUInt(i));
            b->SetControllerKeyPath(String(kPrefix) + String(parameter).ArgUInt(i));
            // The image arrays run from off-pressed to on, and the button takes them in the
            // reverse order.
            b->SetImages(skin[3], skin[2], skin[1], skin[0]);
            b->SetSize(18, 17);
            // These toggles leave no undo entry.
            b->SetUndoForwarding(false);
            // A click only raises the controller's signal; this view hears it back through its own
            // connection above.
            connections_.emplace_back(b->clickedSignal.connect([this] {
                if (controller_ != nullptr)
                    controller_->MuteSoloToggled();
            }));
            // Keys rise by 10 per row, so the map runs solo, mute, start, end within a row before
            // the next one: 100..103, then 110..113.
            tabOrder_[tab + 10 * i] = b;
            return b;
        };
        row.mute = button("Track %1 Mute Button", "Pool_%1_Mute", 101, muteImages);
        row.solo = button("Track %1 Solo Button", "Pool_%1_Solo", 100, soloImages);
        row.label = new Text(frame, this, String("Track %1 Label").ArgUInt(i), String(), std::nullopt, kLayoutFull,
                             std::nullopt, std::nullopt, String("LabelTextColor"), false);
        row.label->SetSize(130, 12);
        const auto scrub = [&](const char* name, const char* parameter, unsigned tab, const char* tip) {
            auto* s = new VeskMIDIScrubText(frame, this, String(name).ArgUInt(i),
                                            String(kPrefix) + String(parameter).ArgUInt(i));
            s->SetToolTip(String(tip));
            s->SetSize(30, 12);
            // The scrub text edits its parameter directly, so the row's cached range and bar have
            // to be read again.
            connections_.emplace_back(s->valueChanged.connect([this](float) { Refresh(); }));
            s->SetShowHertz(false);
            s->dottedUnderline = false;
            s->InvalidateAll();
            tabOrder_[tab + 10 * i] = s;
            return s;
        };
        row.start = scrub("Track %1 Start Scrub", "Pool%1_Low_MIDI", 102,
                          "The lowest MIDI note possible for the current sample");
        row.start->integerMode = true;
        row.end = scrub("Track %1 End Scrub", "Pool%1_High_MIDI", 103,
                        "The highest MIDI note possible for the current sample");
    }
    // Set after the loop because OnBoundsChanged dereferences the controls of every row.
    SetSize(935, 144);
    timer_ = frame->StartTimer(this, 0, true);
    Refresh();
}

KeyMapView::~KeyMapView()
{
    // The slots capture this, so they are disconnected before the rest of the view is torn down.
    connections_.clear();
    if (Frame* frame = GetFrame(); frame != nullptr && timer_ != 0)
        frame->StopTimer(timer_);
}

// Rows are 22 pixels apart, with inclusive edges: row 2 covers 98..119. An unknown row gets a
// rectangle whose right is below its left, which no point can hit.
Rect KeyMapView::RowRect(unsigned row) const
{
    if (row >= rows_.size())
        return {0, -1, 0, -1};
    const int top = 54 + 22 * int(row);
    return {5, Width() - 5, top, top + 21};
}

// The bar of a row in view coordinates. Keys 60..72 in row 0 give x from 259 + 300 = 559 to 259 +
// 360 + 4 = 623, and y from 61 to 70. The added 4 includes the last key's full five pixels, so a
// one-key range is still visible. Keys above 127 fall back to the left margin.
Rect KeyMapView::RangeRect(unsigned row) const
{
    if (row >= rows_.size())
        return {0, -1, 0, -1};
    const Rect r = RowRect(row);
    const KeyMapEntry& e = rows_[row];
    const int left = e.lowKey > unsigned(kHighestNote) ? 0 : kKeyLeft + kPixelsPerNote * int(e.lowKey);
    const int right = e.highKey > unsigned(kHighestNote) ? 4 : kKeyLeft + kPixelsPerNote * int(e.highKey) + 4;
    return {left, right, r.top + 7, r.bottom - 5};
}

// Places each row from left to right. The mute button is placed from the solo button's bounds and
// the label from the mute button's, so this order must stay. The end text hangs on the right edge,
// at 910 for a width of 935, while the start text stays at 224.
void KeyMapView::OnBoundsChanged()
{
    for (unsigned i = 0; i < rows_.size(); ++i) {
        const KeyMapEntry& row = rows_[i];
        const int t = 54 + 22 * int(i), h = 11;
        row.solo->SetPosition(5 + 17, t + 4);
        row.mute->SetPosition(row.solo->GetBounds().right + 4, row.solo->GetBounds().top);
        row.label->SetPosition(row.mute->GetBounds().right + 11, t + 1 + h - row.label->Height() / 2);
        row.start->SetPosition(224, t + 2 + h - row.start->Height() / 2);
        row.end->SetPosition((Width() - 5) - 20, t + 2 + h - row.end->Height() / 2);
    }
}

void KeyMapView::Draw(DrawContext& context)
{
    for (unsigned i = 0; i < rows_.size(); ++i) {
        const Rect bar = RangeRect(i);
        // highlightedRow_ keeps its last number when nothing is lit, so it counts only together
        // with highlight_.
        const uint32_t fill = highlight_ && highlightedRow_ == i ? 0xff53bcd2u : 0xffd8d8d8u;
        context.DrawRect(bar, 1, fill, 255);
        context.DrawRect(bar, 0, 0xff000000u, 255);
    }
    Window::Draw(context);
}

// Does two separate things: starts a drag if the press is on or near a bar, and lights the row
// under the pointer. A press outside all rows clears the highlight.
bool KeyMapView::OnMouseDown(const MouseEvent& event)
{
    pressed_ = true;
    moved_ = false;
    for (unsigned i = 0; i < rows_.size(); ++i) {
        const Rect bar = RangeRect(i);
        if (event.position.y < bar.top || event.position.y > bar.bottom)
            continue;
        int mode = kNone;
        // The low end is tested first and wins where the grab zones overlap. For a one-key bar at
        // 559..563, x from 555 to 563 takes the low end and 564 to 567 the high end.
        if (std::abs(event.position.x - bar.left) <= kGrab)
            mode = kLowEnd;
        else if (std::abs(event.position.x - bar.right) <= kGrab)
            mode = kHighEnd;
        else if (bar.left <= event.position.x && event.position.x <= bar.right)
            mode = kWholeBar;
        if (mode == kNone)
            continue;
        dragMode_ = mode;
        dragRow_ = i;
        pressPoint_ = event.position;
        // Moves are computed from this starting range, not from the last one set, so rounding and
        // clamping do not add up during the drag.
        startLow_ = int(rows_[i].lowKey);
        startHigh_ = int(rows_[i].highKey);
        // With the capture, moves and the release still arrive when the pointer leaves the view.
        GetFrame()->SetCaptureWindow(this);
        break;
    }
    const bool wasOn = highlight_;
    const unsigned wasRow = highlightedRow_;
    highlight_ = false;
    for (unsigned i = 0; i < rows_.size(); ++i) {
        const Rect r = RowRect(i);
        if (event.position.x >= r.left && event.position.x <= r.right && event.position.y >= r.top &&
            event.position.y <= r.bottom) {
            highlight_ = true;
            highlightedRow_ = i;
            break;
        }
    }
    // Pressing the row that is already lit needs no repaint.
    if (highlight_ != wasOn || (highlight_ && highlightedRow_ != wasRow))
        InvalidateAll();
    return true;
}

bool KeyMapView::OnMouseMove(const MouseEvent& event)
{
    if (dragMode_ == kNone || !dragRow_ || !pressPoint_)
        return false;
    // Five pixels make one note and the fraction is cut towards zero: 12 pixels right gives 2, 12
    // left gives -2, and up to 4 either way gives 0.
    const int delta = int(std::trunc(double(event.position.x - pressPoint_->x) / double(kPixelsPerNote)));
    if (event.position.x != pressPoint_->x) {
        pressed_ = true;
        moved_ = true;
    }
    int low = startLow_, high = startHigh_;
    switch (dragMode_) {
    case kLowEnd:
    case kHighEnd:
        // An end stops at the other one instead of crossing it: with 60..72, dragging the low end
        // up by 20 gives 72..72.
        if (dragMode_ == kLowEnd)
            low = std::min(low + delta, high);
        else
            high = std::max(high + delta, low);
        low = std::clamp(low, 0, kHighestNote);
        high = std::clamp(high, 0, kHighestNote);
        break;
    case kWholeBar:
        low += delta;
        high += delta;
        // The bar keeps its width at the borders: 100..120 moved by 10 would be 110..130 and
        // becomes 107..127.
        if (low < 0) {
            high -= low;
            low = 0;
        } else if (high > kHighestNote) {
            low -= high - kHighestNote;
            high = kHighestNote;
        }
        break;
    default:
        break;
    }
    const unsigned row = *dragRow_;
    // Moves within the same note change nothing and are not written.
    if (row < rows_.size() && (unsigned(low) != rows_[row].lowKey || unsigned(high) != rows_[row].highKey)) {
        SetRange(row, low, high);
        Refresh();
    }
    return true;
}

bool KeyMapView::OnMouseUp(const MouseEvent&)
{
    if (dragMode_ != kNone) {
        // Checked before EndDrag, which resets both flags. The whole drag becomes one undo state
        // here, since SetRange adds none while a drag is running.
        if (pressed_ && moved_)
            if (const auto undo = controller_->GetUndoRedoController())
                undo->PushState(true);
        EndDrag();
        GetFrame()->ReleaseCapture();
    }
    return true;
}

// Returns to the idle state. The start range 1..0 is deliberately empty, and SetRange refuses such
// a range.
void KeyMapView::EndDrag()
{
    dragMode_ = kNone;
    dragRow_ = {};
    pressPoint_.reset();
    startLow_ = 1;
    startHigh_ = 0;
    pressed_ = false;
    moved_ = false;
}

// Writes a range to the row and its synth controller. A reversed range or an unknown row is
// ignored; callers keep both keys within 0..127.
void KeyMapView::SetRange(unsigned row, int low, int high)
{
    if (row >= rows_.size() || high < low)
        return;
    rows_[row].lowKey = unsigned(low);
    rows_[row].highKey = unsigned(high);
    const std::shared_ptr<SynthController> synth = controller_->GetSynthController(row, true);
    if (!synth)
        return;
    // The end that leads the move goes first, so that the other end never has to cross it.
    bool changed = false;
    // Moving 40..50 down to 20..30 passes through 20..50; moving it up to 60..70 sets the high key
    // first and passes through 40..70.
    if (low < synth->GetLowKey()) {
        changed = synth->SetLowKey(unsigned(low));
        // The call stands before the || so that it runs even when the first key already changed.
        changed = synth->SetHighKey(unsigned(high)) || changed;
    } else {
        changed = synth->SetHighKey(unsigned(high));
        changed = synth->SetLowKey(unsigned(low)) || changed;
    }
    // Outside a drag each effective change is its own undo step.
    if (dragMode_ == kNone && changed)
        if (const auto undo = controller_->GetUndoRedoController())
            undo->PushState(true);
}

// Polls the pointer and shows the resize cursor near either end of a bar, using the same grab
// distance as OnMouseDown.
void KeyMapView::OnTimer(int)
{
    if (!IsVisibleUpTo(nullptr))
        return;
    const Point mouse = GetFrame()->GetMousePosition();
    // The frame's mouse position is brought into view coordinates, which RangeRect uses.
    const Point p {mouse.x - GetAbsolutePosition().x, mouse.y - GetAbsolutePosition().y};
    bool edge = false;
    for (unsigned i = 0; i < rows_.size() && !edge; ++i) {
        const Rect bar = RangeRect(i);
        edge = p.y >= bar.top && p.y <= bar.bottom &&
               (std::abs(p.x - bar.left) <= kGrab || std::abs(p.x - bar.right) <= kGrab);
    }
    SetCursorWithOverride(Cursor::FromKind(edge ? kHorizontalResizeCursor : 0), false);
}

// Reads every row back from its synth controller, so the view shows what the synth holds. A row
// without a controller keeps its previous content.
void KeyMapView::Refresh()
{
    for (unsigned i = 0; i < rows_.size(); ++i) {
        const std::shared_ptr<SynthController> synth = controller_->GetSynthController(i, true);
        if (!synth)
            continue;
        KeyMapEntry& row = rows_[i];
        // A negative key would turn into a huge unsigned number, so it is raised to 0 before the
        // conversion.
        row.lowKey = unsigned(std::max(0, synth->GetLowKey()));
        row.highKey = unsigned(std::max(0, synth->GetHighKey()));
        // 130 is the label width set in the constructor; longer sample names are shortened to fit.
        row.label->SetText(row.label->Elide(synth->GetSampleName(true), 130, 0));
        row.start->SetValue(double(row.lowKey));
        row.end->SetValue(double(row.highKey));
    }
    // The key area, 259..898 x 4..136.
    InvalidateArea(kKeyLeft, 4, (kKeyRight - 1) - kKeyLeft + 1, 136 - 4 + 1);
}

void KeyMapView::OnMuteSoloToggled()
{
    if (const auto synth = controller_->GetSynthController(0, false))
        synth->Refresh();
}

} // namespace UI
