#include "vesk/modulation/EnvelopeView.h"

#include "vesk/controllers/ModController.h"

#include "ui/controls/DIBits.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/DrawContext.h"

namespace UI {

EnvelopeView::EnvelopeView(Frame* frame, Window* parent, const String& name, std::shared_ptr<ModController> controller)
    : Window(frame, parent, name), controller_(std::move(controller)),
      background_(std::make_shared<StretchableBits>(String("UI/png/Skin/ModPanel/mod_panel_paramsback.png"), 10, 10,
                                                    10, 10))
{
    SetLayoutName(String("Layout_EnvelopeView"));
    SetLayoutMode(kLayoutFull);
    LoadOwnLayout();
    if (controller_)
        selected_ = controller_->SelectedEnvelopeChanged.connect(
            [this](int32_t envelope) { OnSelectedEnvelopeChanged(envelope); });
}

EnvelopeView::~EnvelopeView() = default;

void EnvelopeView::Draw(DrawContext& context)
{
    background_->SetSize(Width(), Height());
    if (const std::shared_ptr<DIBits>& image = background_->GetImage())
        context.DrawImage(*image, image->Bounds(), {0, 0}, GetEffectiveAlpha());
    Window::Draw(context);
}

void EnvelopeView::OnSelectedEnvelopeChanged(int32_t) {}

} // namespace UI
