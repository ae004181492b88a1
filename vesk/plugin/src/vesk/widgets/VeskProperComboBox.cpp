/*
 * Draws and runs a drop-down selector in several skins, together with the list of rows it opens.
 * Both constructors end in one shared setup that loads images, registers properties, attaches the
 * MIDI overlay, list and signals, and then applies the style's layout and the palette. The
 * geometry worked out when the bounds change is what painting, hit testing and the side buttons
 * read later, so a change to the style or the readout override has to pass through that step
 * again. Colours are cached in the same way when the palette changes. A press takes the mouse
 * capture and the release decides whether to step; other mouse work goes to the base class.
 */
#include "vesk/widgets/VeskProperComboBox.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/CommandInvocationString.h"
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/StretchableBits.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PropertyTypes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace UI {

namespace {

constexpr unsigned kFont = 10;
// In the same order as the rows of kBackgrounds, which is indexed by style number, so a new style
// needs the same place in both tables.
constexpr const char* kStyleNames[] = {"Normal", "Screen", "Popup", "Freestanding", "Macro", "FX"};

// The four numbers are slice margins in the order the StretchableBits constructor takes them:
// left, right, top, bottom.
struct Background {
    const char* image;
    int left, right, top, bottom;
};

// The nine-slice of each style; none for Normal and Screen.
std::shared_ptr<StretchableBits> BackgroundOf(int style)
{
    static const Background kBackgrounds[] = {
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
        {"UI/png/Skin/Buttons/button_off.png", 6, 10, 5, 12},
        {"UI/png/Skin/ComboBox/ComboBox_Background.png", 14, 14, 9, 10},
        {"UI/png/Skin/ComboBox/ComboBox_Background_Macro.png", 14, 14, 9, 10},
        {"UI/png/Skin/ComboBox/ComboBox_Background_FX.png", 14, 14, 9, 10},
    };
    // The table has rows 0 to 5; a style of -1 or 6 is treated like one without an image. Callers
    // therefore test background_ for null before using it.
    if (style < 0 || style >= int(std::size(kBackgrounds)) || kBackgrounds[style].image == nullptr)
        return nullptr;
    const Background& b = kBackgrounds[style];
    return std::make_shared<StretchableBits>(b.image, b.left, b.right, b.top, b.bottom);
}

// Null when the window has no canvas yet or the canvas has no such font, so callers check before
// measuring or drawing. The raw pointer carries no ownership and is used within one call, not
// stored.
Font* FontOf(const Window& window, unsigned index)
{
    Canvas* canvas = window.GetCanvas();
    return canvas != nullptr ? canvas->GetFont(index, false).get() : nullptr;
}

// Multiplies two alphas in the range 0 to 255 and rounds: 128 by 128 is 16384 / 255 = 64.25,
// giving 64, while 255 leaves the other value unchanged.
unsigned Scaled(unsigned alpha, unsigned by)
{
    return unsigned(std::lround(double(alpha) * double(by) / 255.0));
}

// Rect fields run left, right, top, bottom, so this stretches the rectangle vertically and keeps
// its width.
Rect Grown(const Rect& r, int up, int down)
{
    return {r.left, r.right, r.top - up, r.bottom + down};
}

// A null or empty image is skipped, so a missing skin picture leaves a gap instead of being
// dereferenced.
void DrawWhole(DrawContext& context, const DIBits* image, const Point& at, unsigned alpha)
{
    if (image != nullptr && !image->IsEmpty())
        context.DrawImage(*image, image->Bounds(), at, alpha);
}

} // namespace

// The list.

VeskProperComboBoxPopup::VeskProperComboBoxPopup(Native::HostWindow* host, ComboBox* comboBox)
    : ComboBoxPopup(host, comboBox)
{
    SetTracksHover(true);
    // Draw works from the cached colours, so they have to be read once before the first paint.
    OnPaletteChanged();
}

VeskProperComboBoxPopup::~VeskProperComboBoxPopup() = default;

// A colour the palette lacks becomes 0. Its top byte, which Draw passes on as the alpha, is then 0
// too, so that part comes out fully transparent.
void VeskProperComboBoxPopup::OnPaletteChanged()
{
    unselectedTextColor_ = GetPaletteColor("ComboBoxPopupUnselectedTextColor").value_or(0u);
    selectedTextColor_ = GetPaletteColor("ComboBoxPopupSelectedTextColor").value_or(0u);
    outlineColor_ = GetPaletteColor("ComboBoxOutlinePopupColor").value_or(0u);
    fillColor_ = GetPaletteColor("ComboBoxFillColor").value_or(0u);
    highlightColor_ = GetPaletteColor("ComboBoxPopupSelectedColor").value_or(0u);
}

// The height covers the full run of rows with no cap here.
Size VeskProperComboBoxPopup::GetPreferredSize() const
{
    return {GetComboBox()->Width() - 8, int(GetComboBox()->GetItemCount()) * kRowHeight};
}

// Five pixels short of the box's height, so the list overlaps the box's lower edge: a box 15 high
// gives {2, 10}.
Point VeskProperComboBoxPopup::GetPopupOffset() const
{
    return {2, GetComboBox()->Height() - 5};
}

void VeskProperComboBoxPopup::SetHighlight(std::optional<unsigned> index)
{
    ComboBoxPopup::SetHighlight(index);
}

// Rows are stacked from the popup's own top with no scroll offset, because the popup itself moves
// inside the scroll view. A visible vertical bar pulls the right edge in by its width less one: a
// bar 12 wide moves it from Width() - 5 to Width() - 16.
Rect VeskProperComboBoxPopup::GetItemRect(unsigned index) const
{
    int right = Width() - 5;
    const ScrollView* view = GetComboBox()->GetPopupScrollView();
    if (view != nullptr && view->GetVerticalBar() != nullptr && view->GetVerticalBar()->IsVisible())
        right -= view->GetVerticalBar()->Width() - 1;
    const int top = kRowHeight * int(index);
    return {4, right, top, top + kRowHeight - 1};
}

// The vertical inverse of GetItemRect; the margins left and right of a row count as part of it.
// The bounds test has to come first, since a y of -1 would divide to 0 and hit the first row.
// Space below the last row yields nothing.
std::optional<unsigned> VeskProperComboBoxPopup::ItemAt(const Point& point) const
{
    if (!LocalBounds().Contains(point))
        return std::nullopt;
    const auto index = unsigned(point.y / kRowHeight);
    if (index >= GetComboBox()->GetItemCount())
        return std::nullopt;
    return index;
}

// Does nothing unless the parent is a ScrollView. The horizontal span is passed as 0 to 0, so the
// request concerns the row's height alone.
void VeskProperComboBoxPopup::EnsureVisible(unsigned index)
{
    if (auto* view = dynamic_cast<ScrollView*>(GetParent()))
        view->ScrollRectIntoView(0, 0, kRowHeight * int(index), kRowHeight * int(index) + kRowHeight - 1);
}

// Shared by mouse moves and by the wheel handler connected in Construct. When the pointer is on no
// row, the last highlight stays.
void VeskProperComboBoxPopup::HoverAtPoint(const Point& point)
{
    // A point whose absolute y is 0 changes nothing: the highlight is kept and the list does not
    // scroll.
    if (point.y + GetAbsolutePosition().y == 0)
        return;
    const std::optional<unsigned> item = ItemAt(point);
    // Moving within the highlighted row stops here, so it causes neither a new highlight nor a
    // scroll.
    if (!item || item == GetHighlight())
        return;
    SetHighlight(item);
    EnsureVisible(*item);
}

bool VeskProperComboBoxPopup::OnMouseMove(const MouseEvent& event)
{
    HoverAtPoint(event.position);
    return true;
}

// Colours hold their alpha in the top byte, which is passed separately with a shift by 24. With no
// highlight, the comparison of the empty optional with i is false for every row, so no bar is
// drawn.
void VeskProperComboBoxPopup::Draw(DrawContext& context)
{
    const Rect whole = LocalBounds();
    context.DrawRoundRect(whole, 1, 1, fillColor_, fillColor_ >> 24);
    context.DrawRoundRectFrame(whole, 1, 1, outlineColor_, outlineColor_ >> 24);
    const ComboBox* box = GetComboBox();
    Font* font = FontOf(*this, kFont);
    const std::optional<unsigned> hover = GetHighlight();
    for (unsigned i = 0; i < box->GetItemCount(); ++i) {
        const Rect row = GetItemRect(i);
        if (hover == i)
            context.DrawRect({row.left, row.right, row.top + 2, row.bottom - 3}, 1, highlightColor_,
                             highlightColor_ >> 24);
        // Skips the text but stays in the loop, so the highlight bar still appears when there is
        // no font.
        if (font == nullptr)
            continue;
        const uint32_t color = hover == i ? selectedTextColor_ : unselectedTextColor_;
        // Elided to the combo box's width, not to the row's.
        const String text = VeskProperComboBox::Elide(*this, box->GetItem(i), box->Width(), kFont);
        context.DrawText(font, {6, kRowHeight * int(i) + (kRowHeight - font->GetLineHeight()) / 2}, text, color,
                         color >> 24);
    }
}

// The combo box.

VeskProperComboBox::VeskProperComboBox(Frame* frame, Window* parent, const String& name, const String& labelText,
                                       Controller::EnumParam* param, int style, unsigned itemCount,
                                       const char* const* itemLabels, int winNudge, int macNudge)
    : ComboBox(frame, parent, name, labelText, param)
{
    // Undo forwarding is set up only when there is a parameter to change.
    Construct(style, itemCount, itemLabels, winNudge, macNudge, param != nullptr);
}

VeskProperComboBox::VeskProperComboBox(Frame* frame, Window* parent, const String& name, const String& labelText,
                                       const String& keyPath, int style, unsigned itemCount,
                                       const char* const* itemLabels, int winNudge, int macNudge)
    : ComboBox(frame, parent, name, labelText, keyPath), keyPath_(keyPath)
{
    // keyPath_ is filled in the initialiser list because Construct already reads it to look up the
    // assigned controller.
    Construct(style, itemCount, itemLabels, winNudge, macNudge, !keyPath.IsEmpty());
}

VeskProperComboBox::~VeskProperComboBox() = default;

// The order of steps matters: the nudge properties come before the layout that reads one of them,
// and the label's darkness is set before the palette is read.
void VeskProperComboBox::Construct(int style, unsigned itemCount, const char* const* itemLabels, int winNudge,
                                   int macNudge, bool undo)
{
    style_ = style;
    background_ = BackgroundOf(style);
    styleArrow_ = GetImageResource(style == Screen ? "UI/png/Skin/ComboBox/ComboBox_Arrow_Down.png"
                                                   : "UI/png/Skin/ComboBox/ComboBox_Background_FX_Arrow.png");
    previousImage_ = GetImageResource("UI/png/Skin/ComboBox/arrow_prev_up.png");
    nextImage_ = GetImageResource("UI/png/Skin/ComboBox/arrow_next_up.png");

    AddEnumProperty<Style>(kStyleTypeName, kStyleNames, unsigned(std::size(kStyleNames)), kStyleTypeName, Style(style),
                           [this] { OnStylePropertyChanged(); });
    for (const auto& [property, value] :
         {std::pair {"Readout Win Nudge X", winNudge}, {"Readout Mac Nudge X", macNudge}}) {
        AddProperty<int>(property, PropertyType::kInt, value);
        // A nudge shifts the label, which is placed in OnBoundsChanged, so that runs again before
        // the repaint.
        ConnectChanged(property, [this] {
            OnBoundsChanged();
            InvalidateAll();
        });
    }

    // Created under the box's parent, so it is a sibling and can be destroyed independently of the
    // box; the destroying handler below clears the pointer, and later users test it for null.
    midiMap_ = new MIDIMapControl(GetFrame(), GetParent(), GetName() + String(" MIDI Map Control"));
    midiMap_->SetEnabled(false);
    midiMap_->FindAssignedController(keyPath_);
    // The overlay gets the label's font, text and position through a callback, so it receives
    // their current values rather than a copy made here.
    midiMap_->SetLabelProvider(
        [this](unsigned& font, String& text, Point& position) { return GetReadoutInfo(font, text, position); });
    connections_.emplace_back(midiMap_->destroying.connect([this] { midiMap_ = nullptr; }));
    // Learning() hides both the label and the readout, so entering or leaving learn mode has to
    // refresh the two.
    connections_.emplace_back(midiMap_->learnModeChanged.connect([this] {
        UpdateLabel();
        InvalidateAll();
    }));

    // A popup that is already set is kept; without a scroll view to hold the list, none is made.
    if (GetPopup() == nullptr && GetPopupScrollView() != nullptr)
        SetPopup(new VeskProperComboBoxPopup(GetPopupHost(), this));
    SetHideTextWhenDisabled(false);
    ApplyStyleLayout();
    // A null table or a null entry still adds an empty item, so indices keep matching itemCount.
    for (unsigned i = 0; i < itemCount; ++i)
        AddItem(itemLabels != nullptr && itemLabels[i] != nullptr ? String(itemLabels[i]) : String());

    // A frame in the toolkit's border colour only once one is given.
    ConnectChanged("Border Color", [this] { borderSet_ = true; });
    // A wheel turn moves the rows under a pointer that stays: the row now under it is the hover.
    if (ScrollView* view = GetPopupScrollView())
        connections_.emplace_back(view->PointerMoved.connect([this](const Point& point) {
            // Looked up on each move rather than captured, so a list that has since been replaced
            // is not touched.
            auto* popup = dynamic_cast<VeskProperComboBoxPopup*>(GetPopup());
            if (popup == nullptr)
                return;
            const Rect at = popup->GetBounds();
            // Converts from the view's coordinates to the list's: with the list scrolled up by 40
            // its top is -40, and a pointer at y 10 becomes 50.
            popup->HoverAtPoint({point.x - at.left, point.y - at.top});
        }));
    // The open list's outline: however the list closes, the box is drawn closed again.
    if (Native::HostWindow* host = GetPopupHost())
        connections_.emplace_back(host->nativeWindowClosing.connect([this](Native::HostWindow*) { InvalidateAll(); }));
    connections_.emplace_back(AboutToChoose.connect([this] { choosing(); }));
    // The key path is read when the signal fires, so a path set later through SetControllerKeyPath
    // is the one sent.
    connections_.emplace_back(context.connect([this] { Command::SendStringCommand(this, kContextCommand, keyPath_); }));

    // Has to precede OnPaletteChanged, which picks the label's colour entry by this flag.
    darkLabel_ = false;
    OnPaletteChanged();
    if (undo) {
        SetUndoLabels(GetName(), String());
        connections_.emplace_back(
            UndoLabelSignal.connect([this](const String& label) { SendAddToUndoStack(this, label); }));
    }
}

// Runs once from Construct and again after each style change, so it must be repeatable. Normal and
// Screen have fixed heights; the others take the height of their background image, which is why
// background_ has to be current by now.
void VeskProperComboBox::ApplyStyleLayout()
{
    if (style_ == Normal)
        SetHeight(15);
    else if (style_ == Screen)
        SetHeight(12);
    else if (background_)
        SetHeight(background_->GetHeight());
    if (Text* label = GetLabelWindow()) {
        SetLabelGap(13);
        label->SetFont(kFont);
    }
    if (style_ == FX) {
        SetLabelPlacement(false, true, true);
        SetLabelOffset(0, -1);
    } else {
        SetLabelPlacement(true, false, false);
    }
    // The null test keeps a return to Popup from making a second pair of buttons while the first
    // exists.
    if (style_ == Popup && upButton_ == nullptr && downButton_ == nullptr) {
        auto& serializer = GetSerializer();
        upButton_ = new VeskProperPushButton(GetFrame(), GetParent(), GetName() + String(" Up Arrow"));
        downButton_ = new VeskProperPushButton(GetFrame(), GetParent(), GetName() + String(" Down Arrow"));
        serializer.DeserializeProperty(*upButton_, VeskProperPushButton::kStyleTypeName,
                                       VeskProperPushButton::kStyleTypeName, "Drop Down Arrow - Up");
        serializer.DeserializeProperty(*downButton_, VeskProperPushButton::kStyleTypeName,
                                       VeskProperPushButton::kStyleTypeName, "Drop Down Arrow - Down");
        for (VeskProperPushButton** button : {&upButton_, &downButton_}) {
            (*button)->doubleClickPresses = true;
            (*button)->SetLayoutMode(4);
            // button is the address of the member, copied into the lambda, so the right one of
            // upButton_ and downButton_ is cleared after the loop has ended.
            connections_.emplace_back((*button)->destroying.connect([button] { *button = nullptr; }));
        }
        connections_.emplace_back(upButton_->Clicked.connect([this] { StepUp(); }));
        connections_.emplace_back(downButton_->Clicked.connect([this] { StepDown(); }));
    }
    // Called once more at the end because the height was set before the buttons existed, and they
    // still need their positions.
    OnBoundsChanged();
}

// The background is replaced before the layout, which takes the box's height from it.
void VeskProperComboBox::OnStylePropertyChanged()
{
    style_ = GetProperty<Style>(kStyleTypeName).ValueOr(Normal);
    background_ = BackgroundOf(style_);
    ApplyStyleLayout();
    InvalidateAll();
}

// Recomputes everything that depends on size: the arrow and button areas, the label's place, the
// stretched background and the elided override text.
void VeskProperComboBox::OnBoundsChanged()
{
    const int w = Width(), h = Height();
    // In the box's own coordinates. For a width of 100 the drop-down area spans 86 to 97 and the
    // arrows 98 to 105, so the arrows sit at the right end and reach past it.
    buttonArea_ = {w - 14, w - 3, 2, 17};
    previousArrow_ = {w - 2, w + 5, 1, 7};
    nextArrow_ = {w - 2, w + 5, h - 14, h - 8};
    // The hit areas are taller than the drawn arrows: the upper one grows from 1..7 to -1..8, and
    // with a height of 30 the lower one grows from 16..22 to 16..24.
    previousHit_ = Grown(previousArrow_, 2, 1);
    nextHit_ = Grown(nextArrow_, 0, 2);
    if (upButton_ != nullptr && downButton_ != nullptr) {
        const Rect b = GetBounds();
        // The buttons are siblings of the box, so the local arrow positions are shifted by the
        // box's place in the parent.
        upButton_->SetPosition(b.left + previousArrow_.left, b.top + previousArrow_.top);
        downButton_->SetPosition(b.left + nextArrow_.left, b.top + nextArrow_.top);
    }
    // The base goes first so that the label position set below wins. For Freestanding and FX the
    // position found after this call is kept and just nudged.
    ComboBox::OnBoundsChanged();
    if (Text* label = GetLabelWindow()) {
        const Rect b = GetBounds();
        int x = label->GetBounds().left, y = label->GetBounds().top;
        // The label ends 4 pixels left of the box and is centred vertically: a box at 200 with a
        // label 50 wide puts it at 146. Popup sits 2 pixels higher.
        if (style_ == Normal || style_ == Screen || style_ == Popup) {
            x = b.left - 4 - label->Width();
            y = b.top + (h - label->Height()) / 2 - (style_ == Popup ? 2 : 0);
        } else if (style_ == Macro) {
            x = b.left + 6;
            y = b.top + 3;
        }
        label->SetPosition(x + GetProperty<int>("Readout Win Nudge X").ValueOr(0), y);
    }
    if (background_)
        background_->SetWidth(w);
    // Cached here so that it follows the width. At a width of 100 the limit is 76, or 83 for
    // Screen; DrawReadout elides again to the room it really has.
    if (readoutOverride_)
        elidedOverride_ = Elide(*this, *readoutOverride_, w + (style_ == Screen ? 7 : 0) - 24, kFont);
    else
        elidedOverride_.reset();
}

// Adds whole characters while the text plus the dots stays narrower than width. With 6-pixel
// glyphs and a width of 40, "Sawtooth" (48) becomes "Saw...": 36 fits, 42 does not. If not even
// one character fits, the bare dots are returned, which may be wider than width.
String VeskProperComboBox::Elide(const Window& window, const String& text, int width, unsigned font)
{
    Font* f = FontOf(window, font);
    // The test is strict: a text exactly as wide as the limit is shortened. Without a font nothing
    // can be measured, so the text comes back whole.
    if (f == nullptr || f->GetStringWidth(text) < width)
        return text;
    // Whole UTF-8 characters only.
    const std::string bytes = text.CStr();
    size_t kept = 0;
    while (kept < bytes.size()) {
        size_t next = kept + 1;
        // Bytes of the form 10xxxxxx continue a character. A two-byte letter such as C3 A9 is
        // stepped over as one, so the cut cannot fall inside it.
        while (next < bytes.size() && (static_cast<unsigned char>(bytes[next]) & 0xC0u) == 0x80u)
            ++next;
        if (f->GetStringWidth(String(bytes.substr(0, next).c_str()) + String("...")) >= width)
            break;
        kept = next;
    }
    return String(bytes.substr(0, kept).c_str()) + String("...");
}

bool VeskProperComboBox::ListOpen() const
{
    return GetPopupHost() != nullptr && GetPopupHost()->IsVisible() && GetPopup() != nullptr && GetPopup()->IsOpen();
}

// Learn mode is read from the overlay's enabled state, which Construct starts as off. Once the
// overlay is destroyed this is false.
bool VeskProperComboBox::Learning() const
{
    return midiMap_ != nullptr && midiMap_->IsEnabled();
}

// Paints from back to front: the style's background, the readout, the window's own drawing, then
// the border on top. A colour's own alpha is scaled by the box's effective alpha, so dimming
// affects them together.
void VeskProperComboBox::Draw(DrawContext& context)
{
    const int w = Width(), h = Height();
    const unsigned alpha = GetEffectiveAlpha();
    switch (style_) {
    case Normal: {
        // While the list is open the frame runs 5 pixels lower, matching the list's overlap in
        // GetPopupOffset, and takes the same outline colour as the list, so the two join up.
        const Rect r {0, w - 1, 0, h - 1 + (ListOpen() ? 5 : 0)};
        context.DrawRoundRect(r, 3, 1, fillColor_, Scaled(fillColor_ >> 24, alpha));
        const uint32_t outline = ListOpen() ? popupOutlineColor_ : outlineColor_;
        context.DrawRoundRectFrame(r, 2, 1, outline, Scaled(outline >> 24, alpha));
        if (stepArrows_) {
            const struct {
                const Rect& rect;
                bool held;
                const DIBits* image;
            } arrows[] = {{previousArrow_, previousPressed_, previousImage_.get()},
                          {nextArrow_, nextPressed_, nextImage_.get()}};
            for (const auto& arrow : arrows) {
                // Two factors combine: the box's alpha and the palette's alpha for a held or a
                // resting arrow.
                const unsigned a = Scaled(alpha, arrow.held ? pressedAlpha_ : unpressedAlpha_);
                context.DrawRect(arrow.rect, 0, buttonOutlineColor_, a);
                context.DrawRect(arrow.rect, 1, buttonFillColor_, a);
                DrawWhole(context, arrow.image, {arrow.rect.left, arrow.rect.top}, a);
            }
        }
        break;
    }
    case Screen:
        if (!Learning())
            DrawWhole(context, styleArrow_.get(), {0, 2}, alpha);
        break;
    case FX:
        if (background_)
            DrawWhole(context, background_->GetImage().get(), {0, 0}, alpha);
        if (!Learning())
            DrawWhole(context, styleArrow_.get(), {6, 4}, alpha);
        break;
    default:
        if (background_)
            DrawWhole(context, background_->GetImage().get(), {0, 0}, alpha);
        break;
    }
    if (!Learning())
        DrawReadout(context);
    // Calls Window's version by name, so any drawing in ComboBox is passed over.
    Window::Draw(context);
    const uint32_t border = GetBorderColor();
    // Two nested one-pixel frames, inset by 1 and 2 pixels, give a border two pixels thick.
    if (borderSet_) {
        context.DrawRect({1, w - 2, 1, h - 2}, 0, border, Scaled(border >> 24, alpha));
        context.DrawRect({2, w - 3, 2, h - 3}, 0, border, Scaled(border >> 24, alpha));
    }
}

// Draws the selected text or its override inside a clip that is narrowed here and restored at the
// end; the early returns come before the clip is touched.
void VeskProperComboBox::DrawReadout(DrawContext& context)
{
    String text = GetDisplayedText();
    if (!IsEnabled() && GetHideTextWhenDisabled())
        text = String();
    // An override is drawn even when the normal text is empty or hidden because the box is
    // disabled.
    if (text.IsEmpty() && !readoutOverride_)
        return;
    Font* font = FontOf(*this, kFont);
    if (font == nullptr)
        return;
    const int w = Width(), h = Height();
    // The last pixel the text may use. At a width of 100 this is 99 for Screen and FX; for the
    // others it is 97 with step arrows and 85 without.
    const int right = style_ == Screen || style_ == FX ? w - 1
                                                       : (stepArrows_ ? previousArrow_.left : buttonArea_.left) - 1;
    const Rect saved = context.GetClipRect();
    const Point origin = context.GetOrigin();
    // The clip is in the context's coordinates, hence the added origin. Intersecting with the
    // saved clip keeps the text from painting outside what the caller allowed.
    context.SetClipRect(saved.Intersect({origin.x, origin.x + right, origin.y, origin.y + h - 1}));
    if (readoutOverride_)
        text = elidedOverride_.value_or(String());
    Point offset {0, 0};
    if (style_ == Screen)
        offset = {10, 0};
    else if (style_ == Macro)
        offset = {GetLabelWindow() != nullptr ? GetLabelWindow()->GetBounds().right - GetBounds().left + 6 : 6, 0};
    else if (style_ == FX)
        offset = {17, -2};
    else if (style_ == Popup)
        offset = {8, -2};
    // Elided to the room left of the arrows, after the style's offset, so the clip never cuts a
    // glyph; a centred text that fits that room but would run under the arrows moves left instead.
    const int room = right + 1 - offset.x;
    text = Elide(*this, text, room, kFont);
    const int textWidth = font->GetStringWidth(text);
    // Popup is left-aligned, the rest centred and clamped. At a width of 100 with no offset and
    // right at 85, a text 80 wide would start at 10 and end too far right, so it starts at 86 - 80
    // = 6. The outer max keeps text wider than the room from starting before the offset.
    const int x = style_ == Popup ? offset.x
                                  : std::max(offset.x, std::min(offset.x + (w - textWidth) / 2, right + 1 - textWidth));
    const int y = offset.y + (h - font->GetLineHeight()) / 2;
    const uint32_t color = readoutColorOverride_.value_or(textColor_);
    unsigned alpha = GetEffectiveAlpha();
    // Just the alpha of this palette entry is used, not its colour; a missing entry counts as
    // opaque.
    if (style_ == Screen || style_ == Macro)
        alpha = Scaled(alpha, GetPaletteColor("VeskReadoutColor").value_or(0xFF000000u) >> 24);
    context.DrawText(font, {x, y}, text, color, alpha);
    context.SetClipRect(saved);
}

// In absolute coordinates, unlike the rectangles used for drawing.
Rect VeskProperComboBox::GetFocusRect() const
{
    const Point at = GetAbsolutePosition();
    const int w = Width(), h = Height();
    if (style_ == Popup)
        return {at.x + 1, at.x + w - 2, at.y, at.y + h - 3};
    return {at.x + 1, at.x + w - 1, at.y + 2, at.y + h - 2};
}

// The label is a window of its own, so its visibility and dimming have to be brought in line with
// the box by hand. In learn mode it stays hidden whatever the box's state.
void VeskProperComboBox::UpdateLabel()
{
    Text* label = GetLabelWindow();
    if (label == nullptr)
        return;
    if (Learning()) {
        label->Hide();
        return;
    }
    label->SetColor(labelColor_);
    label->SetAlpha(IsEnabled() ? 255 : disabledAlpha_);
    if (IsVisible())
        label->Show();
    else
        label->Hide();
}

// The step buttons are siblings, so they do not appear or vanish with the box unless told to, here
// and in OnHide.
void VeskProperComboBox::OnShow()
{
    UpdateLabel();
    if (upButton_ != nullptr && downButton_ != nullptr) {
        upButton_->Show();
        downButton_->Show();
    }
}

void VeskProperComboBox::OnHide()
{
    UpdateLabel();
    if (upButton_ != nullptr && downButton_ != nullptr) {
        upButton_->Hide();
        downButton_->Hide();
    }
}

void VeskProperComboBox::OnEnabledChanged()
{
    // Dims through the window's alpha instead of a second set of colours.
    SetAlpha(IsEnabled() ? 255 : disabledAlpha_);
    UpdateLabel();
    InvalidateAll();
}

// Missing colours fall back to 0, fully transparent, while missing alphas fall back to 255, so an
// incomplete palette does not dim the box.
void VeskProperComboBox::OnPaletteChanged()
{
    textColor_ = GetPaletteColor("ComboBoxTextColor").value_or(0u);
    labelColor_ = GetPaletteColor(darkLabel_ ? "DarkLabelTextColor" : "ComboBoxLabelTextColor").value_or(0u);
    outlineColor_ = GetPaletteColor("ComboBoxOutlineColor").value_or(0u);
    popupOutlineColor_ = GetPaletteColor("ComboBoxOutlinePopupColor").value_or(0u);
    fillColor_ = GetPaletteColor("ComboBoxFillColor").value_or(0u);
    buttonOutlineColor_ = GetPaletteColor("ComboBoxButtonOutlineColor").value_or(0u);
    buttonFillColor_ = GetPaletteColor("ComboBoxButtonFillColor").value_or(0u);
    pressedAlpha_ = GetPaletteAlpha("ComboBoxButtonPressedAlpha").value_or(255);
    unpressedAlpha_ = GetPaletteAlpha("ComboBoxButtonUnpressedAlpha").value_or(255);
    disabledAlpha_ = GetPaletteAlpha("VeskDisabledAlpha").value_or(255);
    if (Text* label = GetLabelWindow()) {
        label->SetColor(labelColor_);
        label->InvalidateAll();
    }
    if (ScrollView* view = GetPopupScrollView()) {
        // The list draws its own outline, so the scroll view's border is cleared.
        view->SetBorderColor(std::nullopt);
        view->InvalidateAll();
    }
}

void VeskProperComboBox::OnFocusGained()
{
    focused();
}

// Stores the settings without a repaint; a box already on screen shows the change at its next
// paint.
void VeskProperComboBox::SetStepArrows(bool shown, bool downStepsForward)
{
    stepArrows_ = shown;
    downStepsForward_ = downStepsForward;
}

// An empty index clears the selection. An index past the end, such as 3 with three items, is
// ignored, as is the current one.
void VeskProperComboBox::SetSelection(std::optional<unsigned> index)
{
    if (index == GetSelection() || (index && *index >= GetItemCount()))
        return;
    Select(index);
    InvalidateAll();
}

// The button and arrow widths do not vary with the box's size, so the result is independent of the
// current width. An empty list gives 100; without a font just the fixed parts are summed.
int VeskProperComboBox::GetPreferredWidth() const
{
    if (GetItemCount() == 0)
        return 100;
    Font* font = FontOf(*this, 0);
    int widest = 0;
    for (unsigned i = 0; font != nullptr && i < GetItemCount(); ++i)
        widest = std::max(widest, font->GetStringWidth(GetItem(i)));
    return widest + buttonArea_.Width() - 1 + (stepArrows_ ? previousArrow_.Width() : 0) + 41;
}

// Like GetPreferredWidth but for the selected item alone; here a missing font or selection also
// gives 100.
int VeskProperComboBox::GetSelectionWidth() const
{
    Font* font = FontOf(*this, 0);
    if (GetItemCount() == 0 || !GetSelection() || font == nullptr)
        return 100;
    return font->GetStringWidth(GetItem(*GetSelection())) + buttonArea_.Width() - 1 +
           (stepArrows_ ? previousArrow_.Width() : 0) + 41;
}

// Ends at the same pixel as the readout does in the styles other than Screen and FX.
Rect VeskProperComboBox::GetTextRect() const
{
    return {0, (stepArrows_ ? previousArrow_.left : buttonArea_.left) - 1, 0, Height() - 1};
}

// No value removes the override, whereas an empty string is an override that shows blank.
void VeskProperComboBox::SetReadoutTextOverride(const std::optional<String>& text)
{
    if (text == readoutOverride_)
        return;
    readoutOverride_ = text;
    // Rebuilds elidedOverride_, which is the text DrawReadout really paints.
    OnBoundsChanged();
    InvalidateAll();
}

void VeskProperComboBox::SetReadoutColorOverride(std::optional<uint32_t> color)
{
    if (color == readoutColorOverride_)
        return;
    readoutColorOverride_ = color;
    InvalidateAll();
}

void VeskProperComboBox::FireEditSignals()
{
    edited();
    choosing();
}

// Reports the label's font, text and absolute position, not the selected value. Without a label it
// returns false and leaves the arguments untouched.
bool VeskProperComboBox::GetReadoutInfo(unsigned& font, String& text, Point& position) const
{
    const Text* label = GetLabelWindow();
    if (label == nullptr)
        return false;
    font = label->GetFontSelection().value_or(kFont);
    text = label->GetLabelText();
    position = label->GetAbsolutePosition();
    return true;
}

void VeskProperComboBox::SetControllerKeyPath(const String& keyPath)
{
    keyPath_ = keyPath;
    if (midiMap_ != nullptr)
        midiMap_->FindAssignedController(keyPath);
    ComboBox::SetControllerKeyPath(keyPath);
}

// Wraps at both ends. Adding n before subtracting 1 keeps the unsigned value from underflowing:
// with four items, index 0 goes back to (0 + 3) % 4 = 3, and index 3 goes on to 0. No selection
// counts as index 0, so a step forward then lands on 1.
void VeskProperComboBox::Step(bool towardsPrevious)
{
    const auto n = unsigned(GetItemCount());
    if (n == 0)
        return;
    const unsigned k = GetSelection().value_or(0);
    ChooseItem(towardsPrevious ? (k + n - 1) % n : (k + 1) % n);
}

// With downStepsForward_ set, up means the previous item; without it, up and down trade
// directions.
void VeskProperComboBox::StepUp()
{
    Step(downStepsForward_);
}

void VeskProperComboBox::StepDown()
{
    Step(!downStepsForward_);
}

// Arms an arrow without stepping; the step follows in OnMouseUp if the release is over the same
// hit area. The pressed signal goes out even for an empty list, which otherwise ignores the press.
bool VeskProperComboBox::OnMouseDown(const MouseEvent& event)
{
    pressed();
    if (GetItemCount() == 0)
        return true;
    // OnMouseUp refuses a release when this window does not hold the capture, so it is taken
    // before the arrows are tested.
    GetFrame()->SetCaptureWindow(this);
    // Just Normal paints these arrows itself; Popup has real buttons. With nothing selected, the
    // press goes to the base as an ordinary click.
    if (style_ == Normal && stepArrows_ && GetSelection()) {
        for (auto [hit, held, arrow] : {std::tuple {previousHit_, &previousPressed_, previousArrow_},
                                        std::tuple {nextHit_, &nextPressed_, nextArrow_}}) {
            if (!hit.Contains(event.position))
                continue;
            *held = true;
            if (IsVisible() && IsEnabled())
                GetFrame()->SetFocusWindow(this);
            Invalidate(arrow);
            return true;
        }
    }
    return ComboBox::OnMouseDown(event);
}

bool VeskProperComboBox::OnMouseUp(const MouseEvent& event)
{
    Frame* frame = GetFrame();
    if (frame->GetCaptureWindow() != this)
        return false;
    if (previousPressed_ && previousHit_.Contains(event.position)) {
        StepUp();
        previousPressed_ = false;
        frame->ReleaseCapture();
        InvalidateAll();
        return true;
    }
    if (nextPressed_ && nextHit_.Contains(event.position)) {
        StepDown();
        nextPressed_ = false;
        frame->ReleaseCapture();
        InvalidateAll();
        return true;
    }
    // An arrow was held but the pointer left it before the release: the hold is dropped without a
    // step, and the base still sees the release.
    const bool wasStepping = previousPressed_ || nextPressed_;
    previousPressed_ = nextPressed_ = false;
    if (wasStepping) {
        frame->ReleaseCapture();
        InvalidateAll();
    }
    return ComboBox::OnMouseUp(event);
}

// The connection made in Construct turns this signal into the context command for the current key
// path.
bool VeskProperComboBox::OnRightMouseDown(const MouseEvent&)
{
    context();
    return false;
}

} // namespace UI
