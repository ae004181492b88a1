/*
 * Draws four simple widgets from plain rectangles, text and one optional picture: a banner panel,
 * a tooltip, a check box and a splitter. Each Draw starts from the window's effective alpha, so a
 * faded parent can fade them too. The tooltip's size and its drawing share LineStep and must use
 * the same margins. The check box spreads its disabled look over two places, its own alpha and the
 * drawing, so a change to one shifts the combined result.
 */
#include "updater/widgets/SimpleWidgets.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/PropertyTypes.h"

#include <algorithm>

namespace UI {

namespace {

// Fainter by so much: our alphas are opacities, so transparency added is alpha taken away.
unsigned Fainter(unsigned alpha, unsigned by)
{
    return alpha > by ? alpha - by : 0;
}

} // namespace

SimpleBannerBG::SimpleBannerBG(Frame* frame, Window* parent, const String& name, std::optional<uint32_t> color,
                               const String& imageName)
    : Window(frame, parent, name)
{
    if (color)
        SetColor(*color);
    AddProperty<String>("Image", PropertyType::kImage, String(""));
    // Connected before the name is set below, so the constructor's picture takes the same path
    // through LoadImage as a later change of the property.
    ConnectChanged("Image", [this] { LoadImage(); });
    if (!imageName.IsEmpty())
        SetProperty<String>("Image", imageName);
}

SimpleBannerBG::~SimpleBannerBG() = default;

void SimpleBannerBG::LoadImage()
{
    const String name = GetProperty<String>("Image").ValueOr(String(""));
    // An empty name drops the current picture and leaves the plain colour.
    image_ = name.IsEmpty() ? nullptr : GetImageResource(name);
    InvalidateAll();
}

void SimpleBannerBG::OnBoundsChanged()
{
    width_ = Width();
    height_ = Height();
    sizeValid_ = true;
}

void SimpleBannerBG::Draw(DrawContext& context)
{
    const unsigned alpha = GetEffectiveAlpha();
    context.DrawRect(LocalBounds(), 1, GetColor(), alpha);
    // Drawn after the colour, so the colour shows through wherever the picture is transparent or
    // does not reach.
    if (image_)
        context.DrawImage(*image_, image_->Bounds(), {0, 0}, alpha);
    Window::Draw(context);
}

SimpleToolTip::SimpleToolTip(Frame* frame) : ToolTip(frame, nullptr)
{
}

SimpleToolTip::~SimpleToolTip() = default;

int SimpleToolTip::LineStep() const
{
    const std::shared_ptr<Font> font = GetTipFont();
    // Two pixels are added between lines; without a font the step is just those 2, which keeps
    // UpdateSize working.
    return (font ? font->GetLineHeight() : 0) + 2;
}

void SimpleToolTip::Draw(DrawContext& context)
{
    const int w = Width(), h = Height();
    const unsigned alpha = GetEffectiveAlpha();
    context.DrawRect({0, w - 1, 0, h - 1}, 1, kFrame, alpha);
    // Covers all but the outermost pixel of the rectangle before it, and that remaining edge is
    // the frame.
    context.DrawRect({1, w - 2, 1, h - 2}, 1, kFill, alpha);
    const std::shared_ptr<Font> font = GetTipFont();
    if (GetText().IsEmpty() || !font)
        return;
    const int step = LineStep();
    const std::vector<String>& lines = GetLines();
    // With a step of 16 the lines start at 2, 18 and 34, each 4 pixels from the left edge.
    for (size_t i = 0; i < lines.size(); ++i)
        context.DrawText(font.get(), {4, int(i) * step + 2}, lines[i], kText, alpha);
}

void SimpleToolTip::UpdateSize()
{
    // The 8 is the 4 pixel text margin on both sides. Three lines at a step of 16 with a widest
    // line of 100 give 108 by 50.
    SetSize(GetMaxLineWidth() + 8, int(GetLineCount()) * LineStep() + 2);
}

SimpleCheckBox::SimpleCheckBox(Frame* frame, Window* parent, const String& name, const String& label)
    : CheckBox(frame, parent, name, label, static_cast<Controller::BoolParam*>(nullptr))
{
}

SimpleCheckBox::~SimpleCheckBox() = default;

void SimpleCheckBox::Draw(DrawContext& context)
{
    const unsigned alpha = IsEnabled() ? GetEffectiveAlpha() : Fainter(GetEffectiveAlpha(), 80);
    const int h = Height();
    // The square's side is the widget's height, so a box 14 high takes columns 0 to 13 whatever
    // the width.
    context.DrawRect({0, h - 1, 0, h - 1}, 1, GetColor(), alpha);
    if (IsChecked())
        context.DrawRect({1, h - 2, 1, h - 2}, 1, GetColor(), Fainter(alpha, 100));
    Window::Draw(context);
}

void SimpleCheckBox::OnEnabledChanged()
{
    // Disabled gives 145. Draw takes off another 80, so 65 is left when nothing else lowers the
    // effective alpha.
    SetAlpha(IsEnabled() ? 255 : 255 - 110);
    CheckBox::OnEnabledChanged();
    // The toolkit's button fades a disabled subtree too; on top of the fading here and in the
    // drawing that would leave nothing to see.
    SetSubtreeAlpha(255);
}

SimpleSplitter::SimpleSplitter(Frame* frame, Window* parent, const String& name, int first, int second)
    : Splitter(frame, parent, name, first, second)
{
}

SimpleSplitter::~SimpleSplitter() = default;

void SimpleSplitter::Draw(DrawContext& context)
{
    // This replaces the base class's drawing entirely, as Splitter::Draw is not called.
    context.DrawRect(LocalBounds(), 1, kColor, GetEffectiveAlpha());
}

} // namespace UI
