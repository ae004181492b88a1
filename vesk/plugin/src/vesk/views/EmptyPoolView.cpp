/*
 * Shows a pool without a sample in one of two forms: a plate with an embedded sample browser, or a
 * small load area with a button for a popup browser. SetAllPoolsMode switches between them, and
 * drawing and layout follow its flag. The popup hangs below the root window rather than this view,
 * so it is opened and closed through the popup manager and placed in root coordinates. It is
 * closed when this view is hidden or leaves all-pools mode.
 */
#include "vesk/views/EmptyPoolView.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/PopupManagerBase.h"
#include "vesk/panels/SampleBrowserView.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "ui/controls/StretchableBits.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"

#include <algorithm>

namespace UI {

namespace {

// Offsets in pixels from the select button's top left corner to the popup's, used by PlacePopup.
constexpr int kPopupBelow = 18;
constexpr int kPopupAbove = 249;
constexpr int kPopupLeft = 159;

} // namespace

EmptyPoolView::EmptyPoolView(Frame* frame, Window* parent, const String& name, VeskController* controller,
                             uint32_t pool)
    : Window(frame, parent, name), background_(std::make_unique<StretchableBits>(
                                       String("UI/png/Skin/Backgrounds/emptypool_background.png"), 262, 48, 215, 46)),
      allBackground_(std::make_unique<StretchableBits>(String("UI/png/Skin/Backgrounds/empty_allview_background.png"),
                                                       3, 10, 3, 10)),
      controller_(controller), pool_(pool)
{
    browser_ = new SampleBrowserView(frame, this, String("Sample Browser View"), controller);
    browser_->SetBounds(0, 0, 311, 205);
    // Raises the browser's own signal with this view's state, so its listeners also learn when the
    // view around it is shown or hidden.
    visibilityChanged.connect([this](bool visible) { browser_->visibilityChanged(visible); });

    loadArea_ = new Window(frame, this, String("Sample Load Area"));
    selectButton_ = new VeskProperOnOffButton(frame, loadArea_, String("Select Sample Empty Pool Button"), String(),
                                              VeskProperOnOffButton::AllViewSampleDisplay,
                                              static_cast<Controller::BoolParam*>(nullptr));
    selectButton_->SetFontIndex(10u);
    fileButton_ = new VeskProperPushButton(frame, loadArea_, String("File System Button"));
    fileButton_->Clicked.connect([this] { controller_->ShowLoadSampleDialog(pool_); });
    // Pools count from 0 and labels from 1, so pool 0 reads "Sample 1".
    label_ = new VeskLabel(frame, loadArea_, String("Sample Label"), String("Sample %1").ArgUInt(pool + 1), 10u,
                           kLayoutFull, std::nullopt, std::nullopt, String("LabelTextColor"), false);
    label_->SetColor(0xFFFFFFFFu);

    SetLayoutName(String("Layout_EmptyPoolView"));
    SetLayoutMode(kLayoutFull);
    LoadOwnLayout();

    Window* root = RootWindow();
    // Each pool has its own popup number, kFirstPopup + pool: pool 0 uses 21 and pool 3 uses 24.
    // The manager calls must use the same number.
    dialog_ = new SampleBrowserDialog(frame, root, String("%1 %2 Sample Browser").Arg(name).ArgUInt(pool), controller,
                                      1, PopupIndex());
    selectButton_->clickedSignal.connect([this] { TogglePopup(); });
    // The dialog is not a child of this view, so hiding the view would leave it open without this.
    visibilityChanged.connect([this](bool visible) {
        if (!visible)
            ClosePopup();
    });
    dialog_->GetView()->SetPool(pool, true);

    // Matches allPools_, which starts as false.
    browser_->Show();
    loadArea_->Hide();
    ClosePopup();
}

EmptyPoolView::~EmptyPoolView() = default;

// Prefers the controller's view. With no view, or one that is not a Window, the cast gives null
// and the frame's root window is used.
Window* EmptyPoolView::RootWindow() const
{
    if (Window* root = dynamic_cast<Window*>(controller_->GetView()))
        return root;
    return GetFrame()->GetRootWindow();
}

void EmptyPoolView::TogglePopup()
{
    PopupManagerBase* manager = controller_->GetView() ? controller_->GetView()->GetPopupManager() : nullptr;
    if (manager == nullptr)
        return;
    if (manager->IsPopupVisible(PopupIndex()))
        manager->ClosePopup(PopupIndex());
    else
        manager->ShowPopup(PopupIndex());
}

void EmptyPoolView::ClosePopup()
{
    if (controller_->GetView() != nullptr)
        if (PopupManagerBase* manager = controller_->GetView()->GetPopupManager())
            manager->ClosePopup(PopupIndex());
}

void EmptyPoolView::SetAllPoolsMode(bool on)
{
    // Stored before OnBoundsChanged below, which places the load area and the popup only when it
    // is set.
    allPools_ = on;
    if (on) {
        browser_->Hide();
        loadArea_->Show();
    } else {
        browser_->Show();
        loadArea_->Hide();
        // The button that toggles the popup has just been hidden with the load area, so the popup
        // must not stay open.
        ClosePopup();
    }
    OnBoundsChanged();
}

void EmptyPoolView::OnBoundsChanged()
{
    const int w = Width(), h = Height();
    // The plate's insets ask for more height than a pool has while the bottom drawers are open,
    // and a nine-slice refuses a size below them: the plate then kept its stored width and the
    // browser lay across its edge. Rendered no lower than the insets allow, it follows the width
    // and the view's bounds cut its bottom.
    background_->SetSize(w - 1, std::max(h - 2, background_->GetMinimumSize().height));
    allBackground_->SetSize(w, h);
    // The margins cover both sides: a view of 800 by 300 gives a browser of 510 by 229 at (253,
    // 34), which leaves 37 pixels at the right and at the bottom.
    browser_->Resize({w - kBrowserMarginWidth, h - kBrowserMarginHeight});
    browser_->SetPosition(kBrowserX, kBrowserY);
    if (!allPools_)
        return;
    loadArea_->SetPosition(w / 2 - loadArea_->Width() / 2, h / 2 - loadArea_->Height() / 2);
    PlacePopup();
}

void EmptyPoolView::PlacePopup()
{
    const Window* root = dialog_->GetParent();
    if (root == nullptr)
        return;
    const Point button = selectButton_->GetAbsolutePosition();
    const Point rootAt = root->GetAbsolutePosition();
    // Tests whether the popup would pass the root's bottom edge. With a dialog height of 230, a
    // root at 0 of height 800 and the button at 600, 229 + 600 + 19 = 848 exceeds 799, so the
    // popup goes above, at 600 - 249 = 351. With the button at 100 the sum is 348 and it goes
    // below, at 118.
    const bool above = (dialog_->Height() - 1) + button.y + 19 > (root->Height() - 1) + rootAt.y;
    dialog_->SetPlacement(above);
    const int y = above ? button.y - kPopupAbove : button.y + kPopupBelow;
    // Both positions were absolute; taking off the root's gives coordinates within the dialog's
    // parent.
    dialog_->SetPosition(button.x - kPopupLeft - rootAt.x, y - rootAt.y);
}

void EmptyPoolView::Draw(DrawContext& context)
{
    const StretchableBits& image = allPools_ ? *allBackground_ : *background_;
    if (const std::shared_ptr<DIBits>& bits = image.GetImage())
        context.DrawImage(*bits, {0, Width() - 1, 0, Height() - 1}, {0, 0}, GetEffectiveAlpha());
    // Comes after the plate, so whatever the base class draws lies over it.
    Window::Draw(context);
}

bool EmptyPoolView::OnDoubleClick(const MouseEvent& event)
{
    const Rect b = browser_->GetBounds();
    // Edges count as inside. A double-click there is reported as not handled.
    if (event.position.x >= b.left && event.position.x <= b.right && event.position.y >= b.top &&
        event.position.y <= b.bottom)
        return false;
    if (const std::shared_ptr<SynthController> synth = controller_->GetSynthController(pool_, true))
        synth->ShowLoadSampleDialog();
    // Handled even when the pool has no synth controller and no dialog opened.
    return true;
}

} // namespace UI
