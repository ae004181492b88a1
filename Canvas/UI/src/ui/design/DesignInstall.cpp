// The design floor's side of core/DesignHooks.h: what every frame and canvas gets.
#include "ui/core/Canvas.h"
#include "ui/core/DesignHooks.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Frame.h"

#include "ui/design/Design.h"
#include "ui/design/DesignAid.h"
#include "ui/design/PaletteEditor.h"
#include "ui/design/PixelZoom.h"
#include "ui/dialogs/ScreenshotSaving.h"

namespace UI {
namespace {

class FrameDesign final : public FrameDesignHooks {
public:
    explicit FrameDesign(Frame* frame) : design_(frame) {}

    Design& GetDesign() override { return design_; }
    bool IsActive() const override { return design_.IsActive(); }
    void SetActive(bool active) override { design_.SetActive(active); }
    void Reevaluate() override { design_.Reevaluate(); }
    void ReloadSettings() override { design_.ReloadSettings(); }
    bool HandleMouseEvent(const MouseEvent& event) override { return design_.HandleMouseEvent(event); }
    bool HandleKeyEvent(int type, int key, int character, unsigned flags, bool repeated) override
    {
        return design_.HandleKeyEvent(type, key, character, flags, repeated);
    }
    bool IsOverlayShown() const override { return design_.IsOverlayShown(); }
    void DrawOverlay(DrawContext& context) override { design_.DrawOverlay(context); }
    void ForgetWindow(Window* window) override { design_.ForgetWindow(window); }
    Rect GetCaptureRect() const override { return design_.GetCaptureRect(); }

private:
    Design design_;
};

// Asks the canvas's presenter at each dialog, since the program may install it after the aid
// was made.
class CanvasPresenter final : public Native::FileDialogPresenter {
public:
    explicit CanvasPresenter(Canvas* canvas) : canvas_(canvas) {}
    Native::FileDialogAnswer Present(const Native::FileDialogSetup& setup) override
    {
        Native::FileDialogPresenter* presenter = canvas_ != nullptr ? canvas_->GetFileDialogPresenter() : nullptr;
        return presenter != nullptr ? presenter->Present(setup) : Native::FileDialogAnswer {};
    }

private:
    Canvas* canvas_;
};

class CanvasDesignAid final : public DesignAidHooks {
public:
    // The aid's folder chooser and the pixel zoom's "Save zoom area as a PNG" ask through the
    // program's file dialogs, in whichever program the aid runs.
    explicit CanvasDesignAid(Frame* hostFrame)
        : aid_(std::make_shared<DesignAid>(hostFrame)), presenter_(hostFrame->GetCanvas())
    {
        aid_->SetFolderPresenter(&presenter_);
        saveArea_ = aid_->GetPixelZoom().SaveAreaRequested.connect([](Frame* frame) { SaveFrameScreenshot(frame); });
    }

    DesignAid& GetDesignAid() override { return *aid_; }
    Frame* GetAidFrame() const override { return aid_->GetFrame(); }
    void ForgetFrame(Frame* frame) override { aid_->ForgetFrame(frame); }
    bool HandleKey(int type, int key, unsigned modifiers) override { return aid_->HandleKey(type, key, modifiers); }
    void SetPixelZoomTarget(Frame* frame) override { aid_->GetPixelZoom().SetTargetFrame(frame); }
    void DetachFrom(FrameDesignHooks& design) override
    {
        Design& detached = design.GetDesign();
        if (detached.GetDesignAid() == aid_.get())
            detached.SetDesignAid(nullptr);
    }

private:
    std::shared_ptr<DesignAid> aid_;
    CanvasPresenter presenter_;
    boost::signals2::scoped_connection saveArea_;
};

std::unique_ptr<FrameDesignHooks> MakeFrameDesign(Frame* frame)
{
    return std::make_unique<FrameDesign>(frame);
}

std::unique_ptr<DesignAidHooks> MakeDesignAid(Frame* hostFrame)
{
    return std::make_unique<CanvasDesignAid>(hostFrame);
}

Window* MakePaletteEditor(Frame* hostFrame, Util::ConfigFile* settings)
{
    return new PaletteEditor(hostFrame, nullptr, settings);
}

} // namespace

} // namespace UI

// Installed as the toolkit loads, before any frame can exist. Every program that links the
// toolkit keeps this object: the toolkit's link options name the symbol.
extern "C" const bool vesk_ui_design_installed =
    (UI::InstallDesignModeHooks({&UI::MakeFrameDesign, &UI::MakeDesignAid, &UI::MakePaletteEditor}), true);
