/*
 * Puts two sample pages behind a pair of tabs and wraps that view in a popup. A tab click goes
 * from the tab group to SelectTab, which shows the matching page of the stack; index 0 is samples
 * and 1 oscillators in the tabs and the stack alike. A file loaded on either page raises the
 * view's SampleLoaded, which the dialog answers by closing itself. Visibility travels the other
 * way, from dialog to view to pages. Resizing starts from sizes recorded once, after the layout is
 * loaded.
 */
#include "vesk/panels/SampleBrowserView.h"

#include "vesk/panels/PopupManagerBase.h"
#include "vesk/panels/SampleBrowser.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperTab.h"
#include "vesk/widgets/VeskProperTabGroup.h"

#include "ui/composite/WindowStack.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"

namespace UI {

SampleBrowserView::SampleBrowserView(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : Window(frame, parent, name)
{
    tabs_[0] = new VeskProperTab(frame, this, String("Samples Tab"), String("Samples"), VeskProperTab::Samples);
    tabs_[1] = new VeskProperTab(frame, this, String("OSC WAV Tab"), String("OSC WAV"), VeskProperTab::OscillatorWave);
    // The lefts come out as 104 and 195. At 98 wide on a step of 91 the tabs overlap by 7, so
    // SelectTab brings the chosen one to the front.
    for (unsigned i = 0; i < 2; ++i)
        tabs_[i]->SetBounds(104 + 91 * int(i), 5, 98, 21);
    tabGroup_ = new VeskProperTabGroup(frame, this, String("Tab Group"), {tabs_[0], tabs_[1]});
    tabGroup_->selectionChanged.connect([this](unsigned index) { SelectTab(index); });
    stack_ = new WindowStack(frame, this, String("Window Stack"));
    stack_->SetBounds(5, 24, 303, 176);
    samples_ = new SampleBrowser(frame, stack_, String("Sample Browser"), controller);
    oscillators_ = new SampleBrowser(frame, stack_, String("OSC Browser"), controller,
                                     SampleBrowser::Kind::Oscillators);
    for (SampleBrowser* page : {samples_, oscillators_}) {
        page->SetDragEnabled(false);
        page->SetBounds(0, 0, 303, 176); // a page of the stack since it was made, 0 then 1
        page->SampleLoaded.connect([this] { SampleLoaded(); });
    }
    preview_ = new VeskProperOnOffButton(frame, this, String("Preview Sample Button"), String(),
                                         VeskProperOnOffButton::CheckboxInverted,
                                         static_cast<Controller::BoolParam*>(nullptr));
    preview_->SetBounds(11, 8, 56, 19);
    preview_->Changed.connect([this] {
        samples_->SetPreviewEnabled(preview_->IsOn());
        oscillators_->SetPreviewEnabled(preview_->IsOn());
    });
    SetLayoutName(String("Layout_SampleBrowserView"));
    SetLayoutMode(kLayoutFull);
    LoadOwnLayout();
    // OnBoundsChanged adds later growth to these values, so they are read only once the layout has
    // had its say.
    firstStack_ = {stack_->Width(), stack_->Height()};
    for (unsigned i = 0; i < 2; ++i)
        tabLefts_[i] = tabs_[i]->GetBounds().left;
    SelectTab(0);
    visibilityChanged.connect([this](bool visible) {
        samples_->visibilityChanged(visible);
        oscillators_->visibilityChanged(visible);
    });
}

SampleBrowserView::~SampleBrowserView() = default;

void SampleBrowserView::SetPool(uint32_t pool, bool fixed)
{
    samples_->SetPool(pool, fixed);
    oscillators_->SetPool(pool, fixed);
}

void SampleBrowserView::SelectTab(unsigned index)
{
    if (index > 1)
        return;
    // The group's own choice comes back here once, already the group's selection.
    tabGroup_->SetSelectedIndex(index);
    // The page left behind hears that it is hidden, which stops its preview.
    SampleBrowser* leaving = index == 0 ? oscillators_ : samples_;
    // Read before the stack switches, so the page is told only when it really goes from shown to
    // hidden; choosing the current tab again sends nothing.
    const bool wasShown = leaving->IsVisible();
    stack_->ShowId(index);
    if (wasShown && !leaving->IsVisible())
        leaving->visibilityChanged(false);
    tabs_[index]->BringToFront(nullptr);
}

void SampleBrowserView::ShiftTabs(int dx)
{
    for (unsigned i = 0; i < 2; ++i) {
        const Rect b = tabs_[i]->GetBounds();
        tabs_[i]->SetBounds(b.left + dx, b.top, b.Width(), b.Height());
        // The resize reference moves along, otherwise the next OnBoundsChanged would put the tabs
        // back where they were before the shift.
        tabLefts_[i] += dx;
    }
}

void SampleBrowserView::OnBoundsChanged()
{
    // Calls that come before the stack size is recorded are ignored. The first one after that only
    // stores the view's own size as the reference.
    if (!firstOwn_) {
        if (firstStack_.width != 0)
            firstOwn_ = Size {Width(), Height()};
        return;
    }
    const int dW = Width() - firstOwn_->width;
    const int dH = Height() - firstOwn_->height;
    const Rect s = stack_->GetBounds();
    // Sizes build on the first values, not the current ones, so repeated resizes do not add up. If
    // the view was first 320 wide and is now 350, dW is 30: a stack first 303 wide becomes 333,
    // and a tab first at 94 moves to 124.
    stack_->SetBounds(s.left, s.top, firstStack_.width + dW, firstStack_.height + dH);
    for (SampleBrowser* page : {samples_, oscillators_}) {
        const Rect p = page->GetBounds();
        page->SetBounds(p.left, p.top, firstStack_.width + dW, firstStack_.height + dH);
    }
    for (unsigned i = 0; i < 2; ++i) {
        const Rect b = tabs_[i]->GetBounds();
        tabs_[i]->SetBounds(tabLefts_[i] + dW, b.top, b.Width(), b.Height());
    }
}

SampleBrowserDialog::SampleBrowserDialog(Frame* frame, Window* parent, const String& name, VeskController* controller,
                                         int mode, uint32_t index)
    : VeskPopupWindow(frame, parent, name, controller, index, mode == 1 ? None : SampleBrowser), compact_(mode != 1)
{
    view_ = new SampleBrowserView(frame, this, String("Sample Browser View"), controller);
    view_->SetBounds(17, 31, 320, 211);
    view_->ShiftTabs(-10);
    // The compact form makes no backgrounds, so above_ and under_ stay null there and SetPlacement
    // returns before using them.
    if (!compact_) {
        above_ = new Bitmap(frame, this, String("Background Above"),
                            String("UI/png/Skin/Backgrounds/samplebrowser_background_vertical_invert.png"), {0, 0},
                            kLayoutNameOnly);
        under_ = new Bitmap(frame, this, String("Background Under"),
                            String("UI/png/Skin/Backgrounds/samplebrowser_background.png"), {0, 0}, kLayoutNameOnly);
        // The backgrounds were made after the view and have to go behind it. The view starts at
        // top 31, the place that goes with under_, so above_ is the one hidden.
        above_->SendToBack(nullptr);
        under_->SendToBack(nullptr);
        above_->Hide();
    }
    GetCloseButton()->SetBounds(306, 35, GetCloseButton()->Width(), GetCloseButton()->Height());
    SetBounds(GetBounds().left, GetBounds().top, 349, 258);
    visibilityChanged.connect([this](bool visible) { view_->visibilityChanged(visible); });
    view_->SampleLoaded.connect([this] {
        if (PopupManagerBase* manager = GetPopupManager())
            manager->ClosePopup(GetPopupIndex());
    });
}

SampleBrowserDialog::~SampleBrowserDialog() = default;

// Switches the full form between its two arrangements. Placed above, the view and the close button
// sit 15 higher, at 16 and 20 instead of 31 and 35, and the backgrounds swap. The tops are fixed
// values, so repeating a call does not move anything further.
void SampleBrowserDialog::SetPlacement(bool above)
{
    placedAbove_ = above;
    if (compact_)
        return;
    const Rect v = view_->GetBounds();
    view_->SetBounds(v.left, above ? 16 : 31, v.Width(), v.Height());
    PixmapButton* close = GetCloseButton();
    close->SetBounds(close->GetBounds().left, above ? 20 : 35, close->Width(), close->Height());
    if (above) {
        above_->Show();
        under_->Hide();
    } else {
        under_->Show();
        above_->Hide();
    }
}

} // namespace UI
