/*
 * A combo box and its drop-down list, which lives in a scroll view inside a host window of its
 * own. A press or key opens the list through OpenPopup; a chosen row comes back through
 * IndexChosen to ChooseItem, which stores the selection, writes the parameter, tells the listeners
 * and asks for an undo step. Parameter changes take the opposite way through OnValueChanged and
 * are only shown. Because box and list sit in different frames, mouse capture, focus and
 * coordinates are handed between them explicitly. The accessibility classes at the end present the
 * list's rows as entries.
 */
#include "ui/controls/ComboBox.h"

#include "ui/controls/ScrollBar.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/AccessibilityServer.h"
#include "ui/core/AutomationRequests.h"
#include "ui/core/Canvas.h"
#include "ui/core/DefaultWidgetFactory.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PopupHostHook.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/ScreenCapture.h"
#include "ui/core/VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace UI {

namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr uint32_t kPopupGrey = 0xFF888888u;
constexpr uint32_t kPopupBackground = 0xFF222222u;
constexpr uint32_t kPopupText = 0xFFFFFFFFu;
constexpr uint32_t kSwatchOutline = 0xFF000000u;

// Null when the window has no canvas; callers then measure no text and draw none.
Font* CanvasFont(const Window& window, unsigned index)
{
    Canvas* canvas = window.GetCanvas();
    return canvas != nullptr ? canvas->GetFont(index, false).get() : nullptr;
}

// Round the items: one step up or down from the current one, the first without one.
unsigned StepRound(std::optional<unsigned> current, size_t count, bool next)
{
    if (!current)
        return 0;
    // Count must not be zero, which the callers check first. Adding n before taking 1 keeps the
    // unsigned value from going below zero: with 5 items, back from 0 is (0 + 5 - 1) % 5 = 4, and
    // forward from 4 is 0.
    const size_t n = count;
    return static_cast<unsigned>(next ? (*current + 1) % n : (*current + n - 1) % n);
}

bool IsPreviousKey(int key)
{
    return key == VirtualKey::kUp || key == VirtualKey::kLeft;
}
bool IsNextKey(int key)
{
    return key == VirtualKey::kDown || key == VirtualKey::kRight;
}

// Sets a flag for as long as it lives, restoring what was there.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = saved_; }
    // A copy would restore the flag a second time, at the wrong moment.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

} // namespace

// The list.

ComboBoxPopup::ComboBoxPopup(Native::HostWindow* host, ComboBox* comboBox)
    : Window(host->GetFrame(), nullptr, String("%1 Popup").Arg(comboBox->GetName())), host_(host), comboBox_(comboBox)
{
    SetTracksHover(true);
}

ComboBoxPopup::~ComboBoxPopup()
{
    IndexChosen.disconnect_all_slots();
    HighlightChanged.disconnect_all_slots();
}

Font* ComboBoxPopup::GetRowFont() const
{
    return CanvasFont(*this, font_.value_or(0));
}

// Zero while the bar is hidden. Preferred width, row rectangles and the highlight all depend on
// it, so they change once the bar appears; OpenPopup measures repeatedly for that reason.
int ComboBoxPopup::ShownBarWidth() const
{
    const ScrollView* view = comboBox_->GetPopupScrollView();
    const ScrollBar* bar = view != nullptr ? view->GetVerticalBar() : nullptr;
    return bar != nullptr && bar->IsVisible() ? bar->Width() : 0;
}

Size ComboBoxPopup::GetPreferredSize() const
{
    const size_t count = comboBox_->GetItemCount();
    if (count == 0)
        return {-1, -1};
    const int margin = comboBox_->GetTextMargin();
    int widest = 0;
    if (Font* font = GetRowFont()) {
        for (unsigned i = 0; i < count; ++i)
            widest = std::max(widest, font->GetStringWidth(comboBox_->GetItem(i)));
    }
    // With a widest text of 80, margin 4, a bar of 12, colours and a row height of 20, the width
    // is 80 + 8 + 12 + 4 + 20 = 124. The list is never narrower than the combo box.
    int width = widest + 2 * margin;
    if (const int bar = ShownBarWidth(); bar > 0)
        width += bar + margin;
    if (!comboBox_->GetItemColours().empty())
        width += comboBox_->Height();
    width = std::max(width, comboBox_->Width());
    // Multiplied in 64 bits and capped, so a very long list cannot overflow into a negative
    // height.
    const int64_t height = static_cast<int64_t>(comboBox_->Height()) * static_cast<int64_t>(count);
    return {width, static_cast<int>(std::min<int64_t>(height, INT32_MAX))};
}

Point ComboBoxPopup::GetPopupOffset() const
{
    // One pixel row stays free between box and list: a box 20 high covers rows 0 to 19 and the
    // list starts at 21.
    return {0, comboBox_->Height() + 1};
}

void ComboBoxPopup::SetHighlight(std::optional<unsigned> index)
{
    highlight_ = index;
    InvalidateAll();
}

int ComboBoxPopup::GetRowHeight() const
{
    return comboBox_->Height();
}

Rect ComboBoxPopup::GetItemRect(unsigned index) const
{
    const int r = GetRowHeight();
    const int top = r * static_cast<int>(index);
    // Left, right, top, bottom, inclusive. Row 2 of a list 100 wide with rows of 20 and no bar is
    // 1 to 98 across and 41 to 60 down.
    return {1, Width() - ShownBarWidth() - 2, top + 1, top + r};
}

std::optional<unsigned> ComboBoxPopup::ItemAt(const Point& point) const
{
    const int r = GetRowHeight();
    // A row height below 1 would divide by zero. Negative positions must be caught before the
    // division, which rounds towards zero and would turn -5 / 20 into row 0. With rows of 20, y =
    // 45 is row 2.
    if (r < 1 || point.y <= 0)
        return std::nullopt;
    const unsigned index = static_cast<unsigned>(point.y / r);
    if (index >= comboBox_->GetItemCount())
        return std::nullopt;
    return index;
}

void ComboBoxPopup::CloseList(bool focusWhileChoosing)
{
    // The combo box hears of the closing while the list still counts as open. The flag then drops
    // before the host is asked to close, so a deactivation arriving from that request finds Close
    // with nothing to do.
    comboBox_->OnPopupClosing();
    OnClosed();
    open_ = false;
    host_->SetTakesOutsidePresses(false);
    host_->RequestClose();
    // When a choice handler closes the list, focus is left alone, since the handler may have given
    // it to another window. Callers passing true want it back on the combo box in any case.
    if (comboBox_->IsChoosing() && !focusWhileChoosing)
        return;
    if (Frame* frame = comboBox_->GetFrame()) {
        frame->SetFocusWindow(comboBox_);
        frame->EnsureNativeFocus();
    }
}

void ComboBoxPopup::Close()
{
    // CloseList does not test the flag itself, so this is what makes repeated closing harmless.
    if (open_)
        CloseList(false);
}

void ComboBoxPopup::ChooseAt(const Point& point)
{
    // A point on no row chooses nothing but still closes the list. The handlers run by IndexChosen
    // may already have closed it, hence the second look at the flag.
    if (const std::optional<unsigned> index = ItemAt(point))
        IndexChosen(*index);
    if (open_)
        CloseList(true);
}

bool ComboBoxPopup::OnMouseDown(const MouseEvent& event)
{
    // A closed list's window may take a press before its close is handled: it chooses nothing.
    if (!open_)
        return true;
    ChooseAt(event.position);
    // The list closes on the press, so the matching release is still to come. The combo box
    // captures the mouse to swallow it, or it would go to whatever lies beneath.
    comboBox_->HoldClosingClick();
    return true;
}

void ComboBoxPopup::EnsureVisible(unsigned index)
{
    // Without a scroll view as parent there is nothing to scroll. Row 3 at height 20 asks for
    // pixels 60 to 79.
    auto* view = dynamic_cast<ScrollView*>(GetParent());
    if (view == nullptr || index >= comboBox_->GetItemCount())
        return;
    const int r = GetRowHeight();
    const int top = r * static_cast<int>(index);
    view->ScrollRectIntoView(0, 0, top, top + r - 1);
}

bool ComboBoxPopup::OnMouseMove(const MouseEvent& event)
{
    // The highlight starts on the selected row and ignores the pointer until it has moved far
    // enough, so a list opening under the mouse keeps that row marked. Afterwards it follows the
    // pointer, and a point on no row clears it.
    if (comboBox_->HasPressMoved()) {
        const std::optional<unsigned> row = ItemAt(event.position);
        if (row != highlight_)
            SetHighlight(row);
    }
    return true;
}

bool ComboBoxPopup::OnKeyDown(int key, unsigned, int)
{
    // Without a highlight, Enter merely closes the list.
    if (key == kEnter || key == VirtualKey::kKeypadEnter) {
        if (highlight_)
            IndexChosen(*highlight_);
        CloseList(true);
        return true;
    }
    if (key == kEscape) {
        CloseList(true);
        return true;
    }
    if (!IsPreviousKey(key) && !IsNextKey(key))
        return false;
    const size_t count = comboBox_->GetItemCount();
    if (count == 0)
        return true;
    // Arrow keys move only the highlight; the selection waits for Enter. In a list of one
    // highlighted row the step ends where it began, and the key is consumed without a signal.
    const unsigned next = StepRound(highlight_, count, IsNextKey(key));
    if (highlight_ == next)
        return true;
    SetHighlight(next);
    EnsureVisible(next);
    HighlightChanged();
    return true;
}

void ComboBoxPopup::Draw(DrawContext& context)
{
    const int w = Width();
    const int h = Height();
    const int r = GetRowHeight();
    const int s = ShownBarWidth();
    const unsigned a = GetEffectiveAlpha();
    context.DrawRect({0, w - 1, 0, h - 1}, 0, kPopupGrey, a);
    context.DrawRect({1, w - 2, 1, h - 2}, 1, kPopupBackground, a);
    if (highlight_) {
        // The bar spans the row's full height and stops short of the scroll bar. Its alpha is
        // raised by 100 up to the limit: 120 becomes 220, while 200 becomes 255.
        const int top = r * static_cast<int>(*highlight_);
        context.DrawRect({0, w - s - 1, top, top + r - 1}, 1, kPopupGrey, std::min(255u, a + 100));
    }
    Font* font = GetRowFont();
    const std::vector<uint32_t>& colours = comboBox_->GetItemColours();
    const Rect clip = context.GetClipRect();
    const Point origin = context.GetOrigin();
    for (unsigned i = 0; i < comboBox_->GetItemCount(); ++i) {
        const int y = 2 + r * static_cast<int>(i);
        // Rows outside the clip (a long list scrolled) cost nothing.
        if (origin.y + y + r < clip.top || origin.y + y - r > clip.bottom)
            continue;
        int x = comboBox_->GetTextMargin();
        if (!colours.empty()) {
            // The swatch takes a space as wide as the row is high, which moves the text right by
            // that much. With rows of 20 its outline runs from 2 to 17 across and 15 pixels down
            // from y, with the fill one pixel inside.
            x += r;
            context.DrawRect({3, r - 4, y + 1, y + r - 6}, 1, colours[i], a);
            context.DrawRect({2, r - 3, y, y + r - 5}, 0, kSwatchOutline, a);
        }
        if (font != nullptr)
            context.DrawText(font, {x, (r - font->GetLineHeight()) / 2 - 2 + y}, comboBox_->GetItem(i), kPopupText, a);
    }
    Window::Draw(context);
}

// The combo box.

ComboBox::ComboBox(Frame* frame, Window* parent, const String& name, const String& labelText, const String& keyPath,
                   std::optional<uint32_t> colour, int popupKind)
    : Window(frame, parent, name), ParamView<unsigned>(this, keyPath), paramGiven_(true)
{
    Setup(labelText, colour, popupKind);
}

// The parameter may be null: paramGiven_ then keeps Setup from reading the controller and
// StoreSelection from writing it.
ComboBox::ComboBox(Frame* frame, Window* parent, const String& name, const String& labelText,
                   Controller::EnumParam* param, std::optional<uint32_t> colour, int popupKind)
    : Window(frame, parent, name), ParamView<unsigned>(this, param), paramGiven_(param != nullptr)
{
    Setup(labelText, colour, popupKind);
}

ComboBox::~ComboBox()
{
    // The slots capture this and use popup_, so they are cut before the host goes; a signal sent
    // while it is being destroyed then finds no listener.
    ownerClosingConnection_.disconnect();
    popupConnections_.clear();
    itemColours_.clear();
    // The host's frame takes the scroll view and the list with it.
    popup_ = nullptr;
    popupScrollView_ = nullptr;
    popupHost_.reset();
    labelConnection_.disconnect();
    AboutToChoose.disconnect_all_slots();
    ItemChosen.disconnect_all_slots();
    Chosen.disconnect_all_slots();
    AltClicked.disconnect_all_slots();
}

void ComboBox::Setup(const String& labelText, std::optional<uint32_t> colour, int popupKind)
{
    SetLayoutMode(kLayoutFull);
    if (!labelText.IsEmpty()) {
        SetLabel(labelText);
        // The label shows the combo box's tool tip.
        label_->SetOwner(this);
    }
    SetProperty<unsigned>("Color", 0xFFFFFFFFu);
    borderColour_ = colour.value_or(kDefaultBorderColour);
    AddProperty<unsigned>("Border Color", PropertyType::kColor, borderColour_);
    // Draw reads the member, not the property. This handler keeps the two equal, and
    // SetBorderColor relies on it by setting the property alone.
    ConnectChanged("Border Color", [this] {
        borderColour_ = GetProperty<unsigned>("Border Color").ValueOr(0);
        InvalidateAll();
    });
    AddProperty<String>("Label Text", PropertyType::kString, labelText);
    ConnectChanged("Label Text", [this] { SetLabel(GetProperty<String>("Label Text").ValueOr(String())); });
    if (paramGiven_) {
        // Items count from zero while parameter values start at the range's first: in a range of 3
        // to 7 a default of 5 is item 2. An empty range leaves no default item.
        const value_range<unsigned> range = GetController()->GetRange();
        if (!range.IsEmpty())
            defaultItem_ = GetController()->GetDefaultValue() - range.first;
        ParamView<unsigned>::Refresh();
    }
    popupHost_ = Native::PlatformSupportFactory::Instance().CreateHostWindow(
        GetCanvas(), String("ComboBox Popup Host Window"), nullptr, nullptr);
    Frame* popupFrame = popupHost_->GetFrame();
    popupScrollView_ = new ScrollView(popupFrame, nullptr, String("Popup Scroll View"), ScrollView::kFree,
                                      ScrollView::kNever, ScrollView::kAsNeeded, nullptr, nullptr, colour);
    popupScrollView_->SetSize(30, 30);
    // With kOwnPopup, or without a canvas, no list is made here. It must come through SetPopup,
    // and until then popup_ is null and OpenPopup does nothing.
    if (popupKind != kOwnPopup && GetCanvas() != nullptr) {
        Window* made = GetCanvas()->GetDefaultWidgetFactory().CreateComboBoxPopup(popupHost_.get(), this);
        if (auto* popup = dynamic_cast<ComboBoxPopup*>(made)) {
            popup_ = popup;
            popup_->SetParent(popupScrollView_, nullptr);
            popupScrollView_->InsertChild(popupScrollView_->GetEntries().size(), popup_, {0, 0}, true);
        } else {
            delete made; // not a list: as if the factory had made none
        }
    }
    ConnectPopup();
    SetBounds(GetBounds().left, GetBounds().top, 100, 20);
    AltClicked.connect([this] { ResetToDefaultItem(); });
}

void ComboBox::ConnectPopup()
{
    // Runs from Setup and again for each SetPopup. Dropping the old connections first keeps a host
    // signal from being handled twice.
    popupConnections_.clear();
    if (popup_ == nullptr)
        return;
    popupHost_->GetFrame()->SetPaintEnabled(true);
    popupConnections_.emplace_back(popup_->IndexChosen.connect([this](unsigned index) { ChooseItem(index); }));
    // Deactivation closes the list, and so does a press elsewhere, where the window system
    // never activates a pop-up; that press is the list's, and so is its release.
    popupConnections_.emplace_back(popupHost_->deactivated.connect([this] {
        if (popup_ != nullptr)
            popup_->Close();
    }));
    popupConnections_.emplace_back(popupHost_->pressedOutside.connect([this] {
        if (popup_ == nullptr || !popup_->IsOpen())
            return;
        popup_->Close();
        HoldClosingClick();
    }));
}

void ComboBox::SetPopup(ComboBoxPopup* popup)
{
    popup_ = popup;
    if (popup_ != nullptr) {
        if (popup_->GetParent() != popupScrollView_)
            popup_->SetParent(popupScrollView_, nullptr);
        popupScrollView_->InsertChild(popupScrollView_->GetEntries().size(), popup_, {0, 0}, true);
    }
    ConnectPopup();
}

// Items and selection.

void ComboBox::AddItem(const String& label)
{
    labels_.push_back(label);
}

void ComboBox::ClearItems()
{
    // The selection goes with the items, as its index would point into the old ones. The
    // placeholder goes too, whereas SetItemLabels keeps it. The parameter is not written in either
    // case.
    labels_.clear();
    selection_.reset();
    placeholder_ = String();
    InvalidateAll();
}

void ComboBox::SetItemLabels(const std::vector<String>& labels)
{
    labels_ = labels;
    selection_.reset();
    InvalidateAll();
}

void ComboBox::SetItemColours(const std::vector<uint32_t>& colours)
{
    // Colours are matched to items by index, so a list of another length is ignored. The items
    // have to be set first.
    if (colours.size() == labels_.size())
        itemColours_ = colours;
}

String ComboBox::GetItem(unsigned index) const
{
    return index < labels_.size() ? labels_[index] : String();
}

bool ComboBox::StoreSelection(std::optional<unsigned> index, bool writeParam)
{
    // An unchanged index or one past the items is refused. No index at all is allowed: it clears
    // the selection and leaves the parameter as it is.
    if (index == selection_ || (index && *index >= labels_.size()))
        return false;
    // Stored before the parameter is written: should the write come back through OnValueChanged,
    // it finds the same index and ends there. With a range starting at 3, item 2 is written as 5.
    selection_ = index;
    if (writeParam && index && paramGiven_) {
        Controller::EnumParam* param = GetController();
        param->SetValueWithGrab(param->GetRange().first + *index);
    }
    InvalidateAll();
    return true;
}

bool ComboBox::Select(std::optional<unsigned> index)
{
    return StoreSelection(index, true);
}

void ComboBox::ChooseItem(unsigned index)
{
    // While the handlers below run, a further ChooseItem is ignored, so choosing cannot nest.
    // Select stays open to them.
    if (choosing_ || index >= labels_.size())
        return;
    // The result is not looked at: choosing the current item again still notifies the listeners,
    // though nothing is stored.
    Select(index);
    {
        FlagScope guard(choosing_);
        AboutToChoose();
        ItemChosen(index);
        Chosen();
    }
    // Comes after the handlers and reads selection_ afresh, so the undo label names the item that
    // is selected in the end.
    AddUndoEntry();
}

void ComboBox::AddUndoEntry()
{
    const String prefix = GetUndoPrefix();
    if (prefix.IsEmpty() || !selection_ || *selection_ >= labels_.size())
        return;
    UndoLabelSignal(String("%1: %2").Arg(prefix).Arg(labels_[*selection_]));
}

void ComboBox::ResetToDefaultItem()
{
    // Nothing happens without a known default, when it lies past the items, or when it is already
    // selected; no handler runs and no undo step appears.
    if (defaultItem_ && *defaultItem_ < labels_.size() && defaultItem_ != selection_)
        ChooseItem(*defaultItem_);
}

String ComboBox::GetDisplayedText() const
{
    if (!selection_)
        return placeholder_;
    return *selection_ < labels_.size() ? labels_[*selection_] : String();
}

void ComboBox::SetPlaceholder(const String& text)
{
    if (text == placeholder_)
        return;
    placeholder_ = text;
    if (!selection_)
        InvalidateAll();
}

bool ComboBox::SelectByLabel(const String& text)
{
    // The first label containing the text wins, whatever the case: "saw" finds "Soft Sawtooth".
    // Empty labels are passed over. The item is chosen as if by the user, with signals and an undo
    // step.
    const String wanted = text.ToLower();
    for (unsigned i = 0; i < labels_.size(); ++i) {
        if (labels_[i].IsEmpty() || !labels_[i].ToLower().IndexOfString(wanted.CStr()))
            continue;
        ChooseItem(i);
        return true;
    }
    return false;
}

void ComboBox::SetHideTextWhenDisabled(bool hide)
{
    if (hide == hideTextWhenDisabled_)
        return;
    hideTextWhenDisabled_ = hide;
    if (!IsEnabled())
        InvalidateAll();
}

int ComboBox::GetWidestItemWidth() const
{
    if (labels_.empty())
        return 0;
    int widest = 0;
    // Without a font the text counts as zero wide and only the margins remain; a box without items
    // gives 0.
    if (Font* font = CanvasFont(*this, 0)) {
        for (const String& label : labels_)
            widest = std::max(widest, font->GetStringWidth(label));
    }
    return widest + 2 * textMargin_;
}

void ComboBox::SetBorderColor(uint32_t colour)
{
    SetProperty<unsigned>("Border Color", colour);
}

// Parameter.

void ComboBox::OnControllerChanged()
{
    Controller::EnumParam* param = GetController();
    const value_range<unsigned> range = param->GetRange();
    // An empty range leaves the present items and selection as they are.
    if (range.IsEmpty())
        return;
    const unsigned defaultValue = param->GetDefaultValue();
    // Kept from the first time on: a later controller does not replace the default item already
    // known.
    if (!defaultItem_)
        defaultItem_ = defaultValue - range.first;
    ClearItems();
    // In 64 bits: a range that ends at the largest value still ends.
    for (uint64_t v = range.first; v <= range.last && labels_.size() < kMaxItems; ++v)
        AddItem(param->GetValueName(static_cast<unsigned>(v)));
    // The items must be in place by now, because StoreSelection checks the index against them. The
    // default is only shown, not written to the parameter.
    StoreSelection(defaultValue - range.first, false);
}

// A value below the range's first wraps round to a huge unsigned index: with first 3, value 2
// gives 4294967295. StoreSelection refuses it like any index past the items, and the old selection
// stays.
void ComboBox::OnValueChanged(unsigned value)
{
    // The parameter already holds the value: showing it is no edit.
    StoreSelection(value - GetController()->GetRange().first, false);
}

// Label.

void ComboBox::SetLabel(const String& text)
{
    if (label_ == nullptr) {
        // Made on first use as a child of the combo box's parent, so it can be destroyed before
        // the combo box. The destroying signal reports that case.
        label_ = new Text(GetFrame(), GetParent(), String("%1 Label Text").Arg(GetName()), text, std::nullopt,
                          kLayoutHidden, std::nullopt, std::nullopt, std::nullopt, true);
        labelConnection_ = label_->destroying.connect([this] { OnLabelDestroyed(); });
    }
    label_->SetText(text);
    OnBoundsChanged();
}

String ComboBox::GetLabel() const
{
    return label_ != nullptr ? label_->GetLabelText() : String();
}

void ComboBox::SetLabelGap(int gap)
{
    labelGap_ = gap;
    OnBoundsChanged();
}

void ComboBox::SetLabelOffset(int x, int y)
{
    labelXOffset_ = x;
    labelYOffset_ = y;
    OnBoundsChanged();
}

void ComboBox::SetLabelPlacement(bool above, bool below, bool centred)
{
    labelAbove_ = above;
    labelBelow_ = below;
    labelCentred_ = centred;
    OnBoundsChanged();
}

void ComboBox::OnBoundsChanged()
{
    if (label_ == nullptr)
        return;
    const Rect b = GetBounds();
    const int lw = label_->Width();
    const int lh = label_->Height();
    int x = 0;
    int y = 0;
    // Beside the box, the label ends labelGap_ pixels before its left edge: left 200, gap 5 and
    // width 60 give x = 135. The vertical centring rounds up: in a height of 20, a label 13 high
    // starts 4 below the top.
    if (!labelAbove_ && !labelBelow_) {
        x = b.left + labelXOffset_ - labelGap_ - lw;
        y = b.top + (Height() - lh + 1) / 2 + labelYOffset_;
    } else {
        x = b.left + labelXOffset_ + (labelCentred_ ? (Width() - lw) / 2 : 0);
        // Above takes precedence if both are set. With the box's top at 100, a label 13 high
        // starts at 84 and leaves three free rows.
        y = labelAbove_ ? b.top + labelYOffset_ - 3 - lh : b.bottom + 1 + labelYOffset_;
    }
    label_->SetPosition(x, y);
}

void ComboBox::OnShow()
{
    if (label_ != nullptr)
        label_->Show();
}

void ComboBox::OnHide()
{
    if (label_ != nullptr)
        label_->Hide();
}

// Drawing.

void ComboBox::Draw(DrawContext& context)
{
    const int w = Width();
    const int h = Height();
    // The border's opacity is the top byte of its own colour, so 0x80FFFFFF is drawn with 128. The
    // window's alpha plays no part in it.
    context.DrawRect({0, w - 1, 0, h - 1}, 0, borderColour_, borderColour_ >> 24);
    // Without a selection the placeholder is drawn. Only an index beyond the items suppresses the
    // text.
    if (!(selection_ && *selection_ >= labels_.size())) {
        if (Font* font = CanvasFont(*this, 0)) {
            const int y = (h - font->GetLineHeight()) / 2;
            context.DrawText(font, {textMargin_, y}, GetDisplayedText(), GetColorProperty(), GetEffectiveAlpha());
        }
    }
    Window::Draw(context);
}

// The list's opening and the mouse.

void ComboBox::OpenPopup(const Point& point, bool fromMouse)
{
    if (popup_ == nullptr || labels_.empty())
        return;
    const int maxHeight = GetMaxPopupHeight();
    // Sized twice: the scroll bar shows once the view is shorter than the rows, and widens it.
    Size size = popup_->GetPreferredSize();
    popupScrollView_->SetContentSize(size);
    popupScrollView_->SetSize(size.width, size.height);
    size = popup_->GetPreferredSize();
    // With 40 rows of 20 and a limit of 300, the first pass gives a height of 800 and needs no
    // bar. This one cuts it to 300, which brings up the bar, and the next takes the width that
    // includes it.
    popupScrollView_->SetSize(size.width, std::min(size.height, maxHeight));
    size = popup_->GetPreferredSize();
    popupScrollView_->SetSize(size.width, std::min(size.height, maxHeight));

    const Point origin = GetFrame()->GetScreenOrigin();
    const Point at = GetAbsolutePosition();
    const Point offset = popup_->GetPopupOffset();
    const int left = at.x + origin.x + offset.x;
    int top = at.y + origin.y + offset.y;
    const int width = popupScrollView_->Width();
    const int height = popupScrollView_->Height();
    // Both ends are inclusive, hence the -1.
    Rect rect {left, left + width - 1, top, top + height - 1};
    // Too little room below puts the list above. For a box 20 high at screen row 500 and a list of
    // 100, top goes from 521 to 401 and the last row is 500.
    if (rect.bottom > Native::GetMonitorWorkArea(rect).bottom) {
        // The list's bottom row meets the combo box's top row.
        top -= height + Height();
        rect = {left, left + width - 1, top, top + height - 1};
    }
    rect = Native::FitRectToWorkArea(rect);

    popupScrollView_->SetContentSize(size);
    // The list keeps the height of all its rows, while the scroll view around it was cut to the
    // limit. The size has to be set before EnsureVisible can scroll to the selected row.
    popup_->SetSize(size.width, size.height);
    // Starting from the selection lets the arrow keys step on from the current item.
    popup_->SetHighlight(selection_);
    popup_->SetOpen(true);
    if (selection_)
        popup_->EnsureVisible(*selection_);
    // A native window is made only if the host has none; otherwise the existing one is moved to
    // the new place.
    if (popupHost_->GetNativeWindow() == 0) {
        Native::HostWindowStyle style;
        style.popup = true;
        style.resizable = true;
        style.minimizeBox = true;
        style.maximizeBox = true;
        style.topmost = true;
        popupHost_->OpenAt(GetFrame()->GetNativeWindow(), 0, String("%1 Popup").Arg(GetName()), rect, false, true,
                           style, true);
        popupHost_->GetFrame()->SetDesignMode(GetFrame()->IsDesignMode());
        Native::HostWindowCreated(popupHost_.get());
    } else {
        popupHost_->SetWindowRect(rect.left, rect.top, rect.Width(), rect.Height());
    }
    Frame* popupFrame = popupHost_->GetFrame();
    popupFrame->EnsureNativeFocus();
    popupFrame->SetFocusWindow(popup_);
    OnPopupOpened();
    popup_->OnOpened();
    popupHost_->BringToFront(true, true);
    // Renewed at each opening, so connections do not pile up and the window the combo box is in
    // now is the one watched.
    ownerClosingConnection_.disconnect();
    if (Native::HostWindow* own = GetFrame()->GetHostWindow()) {
        ownerClosingConnection_ = own->nativeWindowClosing.connect([this](Native::HostWindow*) {
            if (popup_ != nullptr)
                popup_->Close();
        });
    }
    // The combo box keeps the press to its release; after it the list takes the presses.
    if (fromMouse)
        GetFrame()->SetCaptureWindow(this);
    else
        popupHost_->SetTakesOutsidePresses(true);
    pressPoint_ = point;
    pressed_ = true;
    // A list opened by key has no drag start, which makes OnMouseMove leave the pointer to the
    // list. The press point is kept in both cases, for HasPressMoved.
    dragStart_ = fromMouse ? std::optional<Point>(point) : std::nullopt;
    dragged_ = false;
    moved_ = false;
    InvalidateAll();
}

bool ComboBox::HasPressMoved()
{
    if (!pressed_)
        return false;
    // Once far enough, the press counts as moved until the next opening, even if the pointer
    // returns to where it started.
    if (moved_)
        return true;
    const Point mouse = GetFrame()->GetMousePosition();
    const Point at = GetAbsolutePosition();
    // The pointer is in frame coordinates and the press point in the combo box's own, so the box's
    // position is taken off first. The distance is the straight line: 3 across and 4 down make 5.
    const double dx = mouse.x - at.x - pressPoint_.x;
    const double dy = mouse.y - at.y - pressPoint_.y;
    if (std::hypot(dx, dy) >= kDragDistance)
        moved_ = true;
    return moved_;
}

Point ComboBox::ToPopup(const Point& point, Point& screen) const
{
    // The two frames share only the screen, so the point goes through it. Point (10, 30) in a box
    // at (50, 100) of a frame at (300, 200) is (360, 330) on screen. For a list frame at (350,
    // 321) with the list scrolled to (0, -40), that is (10, 49) in the list. There must be a list.
    const Point origin = GetFrame()->GetScreenOrigin();
    const Point at = GetAbsolutePosition();
    screen = {point.x + at.x + origin.x, point.y + at.y + origin.y};
    const Point popupOrigin = popup_->GetFrame()->GetScreenOrigin();
    const Point popupAt = popup_->GetAbsolutePosition();
    return {screen.x - popupOrigin.x - popupAt.x, screen.y - popupOrigin.y - popupAt.y};
}

void ComboBox::HoldClosingClick()
{
    Frame* frame = GetFrame();
    // Capture is taken through the native window; without one there is no release to wait for.
    if (frame == nullptr || frame->GetNativeWindow() == 0)
        return;
    holdingClick_ = true;
    frame->SetCaptureWindow(this);
}

bool ComboBox::EndHeldClick()
{
    if (!holdingClick_)
        return false;
    holdingClick_ = false;
    // Another window may have taken the capture meanwhile, and it must keep it. The return value
    // tells the caller that the event belonged to the held click.
    if (GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
    InvalidateAll();
    return true;
}

bool ComboBox::OnMouseDown(const MouseEvent& event)
{
    // The held click's release went astray: a press elsewhere is not the combo box's.
    if (EndHeldClick() && !LocalBounds().Contains(event.position))
        return true;
    GetFrame()->SetFocusWindow(this);
    if (event.modifiers.Alt()) {
        AltClicked();
        return true;
    }
    // A press on the box of an open list closes it. If a close is still pending, the press does
    // not open the list again, so the click that closed it cannot reopen it at once.
    if (popup_ != nullptr && popup_->IsOpen()) {
        popup_->Close();
        HoldClosingClick();
    } else if (!popupHost_->IsClosePosted() && !labels_.empty()) {
        OpenPopup(event.position, true);
    }
    return true;
}

bool ComboBox::OnMouseMove(const MouseEvent& event)
{
    // Serves one gesture only: pressing on the box and dragging into the list with the button
    // down. The box has the capture then, so the moves arrive here and are passed on.
    if (GetFrame()->GetCaptureWindow() != this || popup_ == nullptr || !popup_->IsOpen() || !dragStart_)
        return false;
    Point screen;
    const Point inPopup = ToPopup(event.position, screen);
    // The visible window is tested as well as the list itself: a scrolled list reaches beyond its
    // window, and a point out there would still fall on one of its rows.
    const Rect host = popupHost_->GetWindowRect();
    if (screen.x < host.left || screen.x > host.right || screen.y < host.top || screen.y > host.bottom)
        return true;
    const bool inside = inPopup.x >= 0 && inPopup.x < popup_->Width() && inPopup.y >= 0 && inPopup.y < popup_->Height();
    const double distance = std::hypot(event.position.x - dragStart_->x, event.position.y - dragStart_->y);
    if (!inside || distance < kDragDistance)
        return true;
    // Marks the gesture as a drag, which makes the release in OnMouseUp choose a row. Short
    // movements do not count, so a slightly shaky click leaves the list open.
    dragged_ = true;
    moved_ = true;
    return popup_->OnMouseMove(event.At(inPopup));
}

bool ComboBox::OnMouseUp(const MouseEvent& event)
{
    if (EndHeldClick())
        return true;
    if (GetFrame()->GetCaptureWindow() != this)
        return false;
    // After a drag the release chooses the row under it and closes the list. After a plain click
    // the list stays open, and from the release on the host takes presses outside it.
    if (dragged_ && popup_ != nullptr && popup_->IsOpen()) {
        Point screen;
        popup_->ChooseAt(ToPopup(event.position, screen));
    }
    dragStart_.reset();
    dragged_ = false;
    GetFrame()->ReleaseCapture();
    if (popup_ != nullptr && popup_->IsOpen())
        popupHost_->SetTakesOutsidePresses(true);
    InvalidateAll();
    return true;
}

bool ComboBox::OnRightMouseUp(const MouseEvent& event)
{
    // A right press outside closes the list as well.
    return EndHeldClick() || Window::OnRightMouseUp(event);
}

bool ComboBox::OnKeyDown(int key, unsigned flags, int repeat)
{
    // The window system may leave the keyboard here while the list is open: the list's keys.
    if (popup_ != nullptr && popup_->IsOpen())
        return popup_->OnKeyDown(key, flags, repeat);
    const bool upDown = key == VirtualKey::kUp || key == VirtualKey::kDown;
    const bool leftRight = key == VirtualKey::kLeft || key == VirtualKey::kRight;
    // Depending on these settings an arrow key opens the list or, further down, steps the
    // selection directly. An empty box consumes the opening keys without effect.
    if ((upDown && UpDownKeysOpen()) || (leftRight && LeftRightKeysOpen()) || key == VirtualKey::kKeypadEnter) {
        if (!labels_.empty()) {
            // The pointer's present place serves as the press point, so the highlight stays on the
            // selection until the mouse really moves.
            const Point mouse = GetFrame()->GetMousePosition();
            const Point at = GetAbsolutePosition();
            OpenPopup({mouse.x - at.x, mouse.y - at.y}, false);
        }
        return true;
    }
    if (!upDown && !leftRight)
        return false;
    if (labels_.empty())
        return true;
    // Without a selection either direction starts at the first item. With a single item already
    // selected the step leads back to it, and nothing is chosen anew.
    const unsigned next = StepRound(selection_, labels_.size(), IsNextKey(key));
    if (selection_ != next)
        ChooseItem(next);
    return true;
}

String ComboBox::GetAccessibleName() const
{
    return Native::CutSuffix(GetName(), " ComboBox");
}

std::optional<String> ComboBox::GetAccessibleValue() const
{
    const std::optional<unsigned> selected = GetSelection();
    return selected ? GetItem(*selected) : String("No selection");
}

int32_t ComboBox::GetAccessibleRole() const
{
    return Native::Role::kComboBox;
}

bool ComboBox::SetAccessibleValue(const String& text)
{
    // Needs the whole label, unlike SelectByLabel, and the first of equal labels wins. Select
    // writes the parameter but runs no choice handlers and adds no undo step.
    for (unsigned i = 0; i < GetItemCount(); ++i) {
        if (GetItem(i) == text) {
            Select(i);
            return true;
        }
    }
    return false;
}

void ComboBox::WriteAutomationClass(TestAutomation::AutomationResponse& response)
{
    TestAutomation::SetClassName<ComboBox>(response);
    response.SetString(GetLabel().CStr(), "label");
    for (unsigned i = 0; i < GetItemCount(); ++i)
        response.SetString(GetItem(i).CStr(), "item");
    response.SetString(GetDisplayedText().CStr(), "caption");
    const auto selection = GetSelection();
    // The temporary string lives until the call ends, so its characters stay valid for the
    // response to read.
    response.SetString(selection ? GetItem(*selection).CStr() : "<no item selected>", "selectedItem");
    response.SetInt(GetLabelGap(), "labelSpacing");
}

int32_t ComboBoxPopup::GetAccessibleRole() const
{
    return Native::Role::kList;
}

Native::AccessibilityServer* ComboBoxPopup::CreateAccessible(Native::AccessibilityServerRootImpl* root, Frame* frame,
                                                             Native::AccessibilityServer* parent)
{
    return new Native::AccessibilityServerComboBoxPopup(root, frame, this, parent);
}

namespace Native {

namespace {

const ComboBoxPopup* AsPopup(const Window* window)
{
    // A null window gives null as well, so EntryCount can answer 0 for it.
    return dynamic_cast<const ComboBoxPopup*>(window);
}

} // namespace

size_t AccessibilityServerComboBoxPopup::EntryCount() const
{
    // A closed list has no entries. The index checks against this count therefore also ignore a
    // highlight left over from the last opening.
    const auto* popup = AsPopup(window_);
    return popup != nullptr && popup->IsOpen() && popup->GetComboBox() != nullptr ? popup->GetComboBox()->GetItemCount()
                                                                                  : 0;
}

String AccessibilityServerComboBoxPopup::EntryLabel(size_t index) const
{
    return AsPopup(window_)->GetComboBox()->GetItem(static_cast<unsigned>(index));
}

bool AccessibilityServerComboBoxPopup::IsEntrySelected(size_t index) const
{
    return AsPopup(window_)->GetHighlight() == std::optional<unsigned>(static_cast<unsigned>(index));
}

std::optional<Rect> AccessibilityServerComboBoxPopup::EntryScreenRect(size_t index) const
{
    // Row rectangles are relative to the list. With the list at screen (350, 321), a row of 1 to
    // 98 by 41 to 60 becomes 351 to 448 by 362 to 381.
    const Rect popup = AccessibleScreenRect(*window_);
    const Rect row = AsPopup(window_)->GetItemRect(static_cast<unsigned>(index));
    return Rect {popup.left + row.left, popup.left + row.right, popup.top + row.top, popup.top + row.bottom};
}

HResult AccessibilityServerComboBoxPopup::get_accValue(const Variant& child, String* value)
{
    // For the list itself the value is the highlighted row's label, or an empty string with kFalse
    // when no row is highlighted. Rows are answered by the base class.
    if (value != nullptr && child.type == Variant::kI4 && child.i4 == ChildId::kSelf && frame_ != nullptr &&
        window_ != nullptr) {
        const std::optional<unsigned> highlight = AsPopup(window_)->GetHighlight();
        if (!highlight || *highlight >= EntryCount()) {
            *value = String();
            return Result::kFalse;
        }
        *value = EntryLabel(*highlight);
        return Result::kOk;
    }
    return AccessibilityServerEntries::get_accValue(child, value);
}

HResult AccessibilityServerComboBoxPopup::get_accSelection(Variant* selection)
{
    if (selection == nullptr)
        return Result::kInvalidArgument;
    *selection = Variant();
    if (frame_ == nullptr || window_ == nullptr)
        return Result::kFail;
    const std::optional<unsigned> highlight = AsPopup(window_)->GetHighlight();
    // Child ids count from 1, as 0 means the list itself: row 0 is reported as 1. Without a
    // highlight the selection stays an empty variant, and the call still succeeds.
    if (highlight && *highlight < EntryCount())
        *selection = Variant::I4(static_cast<int32_t>(*highlight + 1));
    return Result::kOk;
}

HResult AccessibilityServerComboBoxPopup::get_accDefaultAction(const Variant& child, String* action)
{
    if (action == nullptr || child.type != Variant::kI4)
        return Result::kInvalidArgument;
    if (frame_ == nullptr)
        return Result::kFail;
    *action = String("Select");
    return Result::kOk;
}

HResult AccessibilityServerComboBoxPopup::accDoDefaultAction(const Variant& child)
{
    if (child.type != Variant::kI4)
        return Result::kInvalidArgument;
    if (frame_ == nullptr || window_ == nullptr)
        return Result::kFail;
    auto* popup = dynamic_cast<ComboBoxPopup*>(window_);
    std::optional<size_t> index = Entry(child);
    // Acting on the list itself means acting on its highlighted row; a child id names its own row.
    if (child.i4 == ChildId::kSelf) {
        if (const std::optional<unsigned> highlight = popup->GetHighlight(); highlight && *highlight < EntryCount())
            index = *highlight;
    }
    // A list without a highlight reports that nothing was done, while an unknown child is left to
    // the base class.
    if (!index)
        return child.i4 == ChildId::kSelf ? Result::kFalse : AccessibilityServer::accDoDefaultAction(child);
    popup->ChooseIndex(static_cast<unsigned>(*index));
    // Does nothing if a handler has already closed the list.
    popup->Close();
    return Result::kOk;
}

} // namespace Native

} // namespace UI
