#include "ui/composite/Legend.h"

#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

constexpr uint32_t kShownFrame = 0xff000000u;
constexpr uint32_t kHiddenFrame = 0xffffffffu;

} // namespace

Legend::Legend(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    SetCursor(Cursor::FromKind(static_cast<unsigned>(CursorKind::Link)), false);
    SetEnabled(false);
}

Legend::~Legend()
{
    redraws_.clear();
}

int Legend::DefaultFontHeight() const
{
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(0u, false) : nullptr;
    return font ? font->GetLineHeight() : 0;
}

void Legend::AddItem(uint32_t color, const String& label, uint32_t textColor, bool useTextColor)
{
    while (parameters_.size() <= items_.size()) {
        parameters_.push_back(std::make_shared<Controller::BoolParamMemory>(true));
        redraws_.emplace_back(parameters_.back()->valueChanged.connect([this](const bool&) { Invalidate(); }));
    }
    const int index = static_cast<int>(items_.size());
    Item item;
    item.parameter = parameters_[items_.size()];
    item.parameter->SetValueWithGrab(true);
    item.colors = {color};
    item.label = new Text(GetFrame(), this, String("Legend Item %1").ArgInt(index), label, std::nullopt,
                          kLayoutNameOnly, std::nullopt, useTextColor ? textColor : kDefaultTextColor, std::nullopt,
                          true);
    item.label->SetPreRendered(true);
    items_.push_back(std::move(item));
    Relayout();
    Invalidate();
}

void Legend::Relayout()
{
    int sum = 0;
    for (const Item& item : items_)
        sum += item.label->Width() + barWidth + gap;
    if (!items_.empty())
        sum += kItemSpacing * static_cast<int>(items_.size() - 1);
    contentWidth_ = items_.empty() ? 0 : sum + 1;

    // The height first, so that the rows below are centred in the height the legend will have.
    const int fontHeight = DefaultFontHeight();
    Resize({Width(), std::max(barHeight + 8, fontHeight) + 6});

    int x = rightAligned ? std::max(0, Width() - contentWidth_ - kMargin) : kMargin;
    for (Item& item : items_) {
        item.label->SetPosition(x, (Height() - fontHeight) / 2);
        x += item.label->Width() + gap;
        const int top = (Height() - barHeight) / 2;
        item.bar = {x, x + barWidth - 1, top, top + barHeight - 1};
        x += barWidth + kItemSpacing;
    }
}

void Legend::Draw(DrawContext& context)
{
    context.DrawRect(LocalBounds(), 1, backgroundColor, backgroundColor >> 24);
    if (Width() >= contentWidth_) {
        const unsigned alpha = GetEffectiveAlpha();
        for (const Item& item : items_) {
            const bool shown = item.parameter->GetValue();
            const Rect& bar = item.bar;
            const Rect frame = shown ? Rect {bar.left - 1, bar.right + 1, bar.top - 1, bar.bottom + 1} : bar;
            context.DrawRect(frame, 0, shown ? kShownFrame : kHiddenFrame, alpha);
            if (!shown || item.colors.empty())
                continue;
            int columns = bar.Width();
            if (item.useFillFraction) {
                // Clamped before rounding: a stray fraction must not overflow the conversion.
                const float fraction = std::isfinite(item.fillFraction) ? std::clamp(item.fillFraction, 0.0f, 1.0f)
                                                                        : 0.0f;
                columns = static_cast<int>(std::lround(fraction * static_cast<float>(bar.Width())));
            }
            if (item.colors.size() == 1) {
                context.DrawRect({bar.left, bar.left + columns - 1, bar.top, bar.bottom}, 1, item.colors[0], alpha);
            } else {
                const int left = columns / 2;
                context.DrawRect({bar.left, bar.left + left - 1, bar.top, bar.bottom}, 1, item.colors[0], alpha);
                context.DrawRect({bar.left + left, bar.left + columns - 1, bar.top, bar.bottom}, 1, item.colors[1],
                                 alpha);
            }
        }
    }
    Window::Draw(context);
}

bool Legend::OnMouseDown(const MouseEvent& event)
{
    if (Width() < contentWidth_)
        return true;
    if (items_.empty())
        return false;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (event.position.x <= items_[i].label->GetBounds().right + barWidth + gap + kHitSlack) {
            ItemClicked(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

} // namespace UI
