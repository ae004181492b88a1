/*
 * Answers notices about docking and visibility by running one fixed pass over the whole view,
 * instead of moving just the panel that changed. The pass settles all-pools mode, lets each
 * floating panel open or come home, then lays out and shows what belongs to the editor. The
 * handlers differ in what they do around that pass. The macro window stands apart: it has its own
 * update and no docked place.
 */
#include "vesk/views/VeskView.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/modulation/ModView.h"
#include "vesk/panels/AboutPopup.h"
#include "vesk/panels/PresetDialog.h"
#include "vesk/views/GlobalView.h"

#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"

namespace UI {

namespace {

// Every docking notification brings the panels, popups and floating windows in line in this
// order: the docked panel's arrangement, then each floating panel, then what is shown.
void RunDockingPass(VeskView& view)
{
    // Comes first because a returning modulation view calls ApplyLayout, which reads the all-pools
    // flag.
    view.UpdateAllPoolsMode();
    view.UpdateMixerDocking();
    view.UpdatePresetBrowserDocking();
    view.UpdateModViewDocking();
    view.UpdatePoolViewVisibility();
    if (VeskController* controller = view.GetController())
        controller->RefreshControllers();
    view.ApplyLayout();
    // ApplyLayout returns early on a very small view; this call sets the visibility even then.
    view.ApplyPanelVisibility(view.GetPanelBits());
}

} // namespace

void VeskView::HideAboutAndPlaceNotices()
{
    popups_.ClosePopup(int(AboutPopup::kIndex));
    PlaceNoticePopups();
}

void VeskView::OnDockingChanged()
{
    RunDockingPass(*this);
    HideAboutAndPlaceNotices();
}

void VeskView::OnUndockedWindowsChanged()
{
    HideAboutAndPlaceNotices();
    RunDockingPass(*this);
}

void VeskView::OnModViewDockingChanged()
{
    HideAboutAndPlaceNotices();
    RunDockingPass(*this);
    // Updated after the pass, when the view already has its new parent.
    if (auto* modView = dynamic_cast<ModView*>(panels_.mod))
        modView->UpdateDockState();
    UpdateDrawerButtons();
    ApplyLayout();
}

void VeskView::OnDockedPanelChanged()
{
    OnDockingChanged();
    // The drawer buttons and the strip's tab marks show the new docked panel.
    OnDockedPanelShown();
}

void VeskView::OnPresetBrowserDockingChanged()
{
    HideAboutAndPlaceNotices();
    RunDockingPass(*this);
    if (auto* global = dynamic_cast<GlobalView*>(panels_.global))
        if (PresetDialog* popup = global->GetPatchBrowser())
            popup->RefreshView();
}

void VeskView::OnUndockedMixerVisibilityChanged()
{
    OnUndockedWindowsChanged();
}

void VeskView::OnUndockedPresetBrowserVisibilityChanged()
{
    OnUndockedWindowsChanged();
}

void VeskView::OnModViewChanged()
{
    OnModViewDockingChanged();
}

void VeskView::OnMacroViewVisibilityChanged()
{
    UpdateMacroWindow();
}

void VeskView::UpdateMacroWindow()
{
    Native::HostWindow* host = floating_.macro.get();
    Window* macroView = floating_.macroView;
    if (host == nullptr || macroView == nullptr || controller_ == nullptr)
        return;
    if (!controller_->IsMacroViewVisible()) {
        // Keeps the geometry for the next opening; the view stays in the window's frame.
        host->Close();
        return;
    }
    Frame* macroFrame = host->GetFrame();
    if (host->GetNativeWindow() == 0) {
        const String title("Vesk 2 Macro Controls");
        // Owner 0 and the default style: unlike the other floating panels, this window is not tied
        // to the editor's.
        OpenFloatingWindow(*host, title, {macroView->Width(), macroView->Height()}, Native::HostWindowStyle {}, 0);
        // The view is already in this frame and only has to become its root; a view from another
        // frame is moved further below.
        if (macroFrame != nullptr && macroView->GetFrame() == macroFrame)
            macroFrame->SetRootWindow(macroView);
        macroView->InvalidateAll();
    }
    if (macroFrame != nullptr && macroView->GetFrame() != macroFrame) {
        macroView->SetParent(nullptr, macroFrame);
        macroFrame->SetRootWindow(macroView);
    }
    ShowCloseBox(floating_.macroClose, *macroView, *host, true);
}

} // namespace UI
