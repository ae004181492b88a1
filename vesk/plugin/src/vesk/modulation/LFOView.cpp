#include "vesk/modulation/LFOView.h"

#include "vesk/controllers/ModController.h"
#include "vesk/modulation/WavetableDropDown.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/DIBits.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/DrawContext.h"

namespace UI {

LFOView::LFOView(Frame* frame, Window* parent, const String& name, std::shared_ptr<ModController> controller)
    : Window(frame, parent, name), controller_(std::move(controller)),
      background_(std::make_shared<StretchableBits>(String("UI/png/Skin/ModPanel/mod_panel_paramsback.png"), 10, 10,
                                                    10, 10)),
      displayBackground_(GetImageResource(String("UI/png/Skin/Backgrounds/lfo_display_back.png")))
{
    dropDown_ = new WavetableDropDown(frame, this, String("Wavetable Drop Down"));
    SetLayoutName(String("Layout_LFOView"));
    SetLayoutMode(kLayoutFull);
    LoadOwnLayout();
}

LFOView::~LFOView() = default;

void LFOView::Draw(DrawContext& context)
{
    background_->SetSize(Width(), Height());
    if (const std::shared_ptr<DIBits>& image = background_->GetImage())
        context.DrawImage(*image, image->Bounds(), {0, 0}, GetEffectiveAlpha());
    if (displayBackground_)
        context.DrawImage(*displayBackground_, displayBackground_->Bounds(), {10, 31}, GetEffectiveAlpha());
    Window::Draw(context);
}

void LFOView::OnSelectedLFOChanged(int32_t) {}
void LFOView::OnWavetableChanged(const String&) {}
void LFOView::OnSyncChanged(bool) {}
void LFOView::OnWavetableChosen(const String&, const String&) {}
void LFOView::FillDropDown(const String&) {}

} // namespace UI
