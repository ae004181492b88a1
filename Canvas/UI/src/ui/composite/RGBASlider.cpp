/*
 * Paints the strip of one colour channel and joins it to a readout and a letter label. ColourAt
 * turns a column into a colour by replacing one byte of the base colour, and Draw builds the strip
 * from it column by column. The group creates the slider, hands it new base colours, and places
 * strip and label again when its bounds change.
 */
#include "ui/composite/RGBASlider.h"

#include "ui/controls/Text.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/DrawContext.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

constexpr uint32_t kDarkChecker = 0xff646464u;
constexpr uint32_t kLightChecker = 0xff969696u;
constexpr const char* kChannelLetters[] = {"R", "G", "B", "A"};

} // namespace

RGBASlider::RGBASlider(Frame* frame, Window* parent, const String& name, int channel)
    : Slider(frame, parent, name, 0), channel_(channel)
{
    // A one-pixel thumb: the travel is the track width minus one and a click at column x is
    // position x, so positions run over every column.
    thumbLength = 1;
    Text* readout = GetReadout();
    readout->SetColor(0xffffffffu);
    readout->SetEnabled(true);
    // Passes a double click on the readout to the slider as if it fell on the readout's centre.
    // The rectangle's edges are inclusive, hence the + 1: left 10 and right 19 give x = 15.
    readout->doubleClicked.connect([this] {
        const Rect r = GetHorizontalReadoutRect();
        OnDoubleClick(MouseEvent(MouseEventKind::LeftDoubleClick,
                                 {r.left + (r.right - r.left + 1) / 2, r.top + (r.bottom - r.top + 1) / 2}));
    });
}

// Channels 0 to 2 force the alpha byte to 0xff, so their strips are opaque whatever the base's
// alpha; channel 3 keeps the base's colour bytes and varies the alpha. With width 100, column 50
// gives 127.5, rounded to 128 (0x80), so channel 1 over base 0xff102030 yields 0xff108030.
uint32_t RGBASlider::ColourAt(int x) const
{
    const int width = Width();
    double v = width > 0 ? std::round(static_cast<double>(x) / width * 255.0) : 0.0;
    // Columns outside the strip keep to the channel's range instead of spilling into the others.
    const uint32_t c = static_cast<uint32_t>(std::clamp(v, 0.0, 255.0));
    const uint32_t base = baseColour_;
    switch (channel_) {
    case 0:
        return 0xff000000u | c << 16 | (base & 0x0000ffffu);
    case 1:
        return 0xff000000u | (base & 0x00ff0000u) | c << 8 | (base & 0x000000ffu);
    case 2:
        return 0xff000000u | (base & 0x00ffff00u) | c;
    case 3:
        return c << 24 | (base & 0x00ffffffu);
    default:
        return base;
    }
}

void RGBASlider::GetThumbExtents(int& before, int& after) const
{
    before = 1;
    after = 1;
}

int RGBASlider::PositionFromPoint(const Point& point, bool clamp) const
{
    int p = point.x - GetTrackRect().left;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // Without clamping, a point left of the track gives a negative position.
    if (clamp)
        p = std::clamp(p, 0, std::max(GetMaximum(), 0));
    return p;
}

void RGBASlider::GetEditGeometry(int& width, Point& centre) const
{
    width = GetReadoutWidth();
    const Rect r = GetHorizontalReadoutRect();
    centre = {r.left + (r.right - r.left + 1) / 2, r.top + (r.bottom - r.top + 1) / 2};
}

void RGBASlider::Draw(DrawContext& context)
{
    const int width = Width();
    const int height = Height();
    // Only the alpha strip lets anything show through, so only it needs squares beneath. They must
    // be painted before the colour lines.
    if (channel_ == 3) {
        bool dark = true;
        for (int x = 0; x < width; x += 5) {
            for (int y = 3; y < height - 3; y += 5) {
                context.DrawRect({x, x + 4, y, y + 4}, 1, dark ? kDarkChecker : kLightChecker, 255);
                dark = !dark;
            }
            dark = !dark;
        }
    }
    for (int x = 0; x < width; ++x) {
        const uint32_t colour = ColourAt(x);
        context.DrawLine({x, 3}, {x, height - 3}, colour, false, colour >> 24);
    }
    AGGRenderer renderer("RGBASlider Renderer", context);
    const float p = static_cast<float>(GetPosition());
    // The half pixels centre the triangle on the middle of column p: position 10 spans 4.5 to 16.5
    // with its tip at 10.5.
    const float xs[] = {p - 5.5f, p + 0.5f, p + 6.5f};
    const float fill[] = {0.0f, 6.0f, 0.0f};
    renderer.FillPolygon(xs, fill, 3, 0xffffffffu);
    // Half a pixel lower, so that the one-pixel outline lies on whole rows; the top side stays open.
    const float outline[] = {0.5f, 6.5f, 0.5f};
    renderer.StrokePolyline(xs, outline, 3, 1.0f, 0xff000000u, 1.0f);
    Window::Draw(context);
}

RGBASliderGroup::RGBASliderGroup(Frame* frame, Window* parent, const String& name, int channel,
                                 Controller::FloatParam* controller)
    : SliderGroup(frame, parent, name, String(), Orientation::kHorizontal, controller)
{
    // slider_ has to be set before ConnectSlider and the updates at the end, which work on it.
    // GetRGBASlider's static_cast rests on the object stored here having this type.
    slider_ = new RGBASlider(frame, this, name + " Slider", channel);
    ConnectSlider();
    SetMaxDecimals(0);
    SetDecimals(0);
    // A channel outside 0 to 3 gets an empty label instead of reading past the letter table.
    const String letter(channel >= 0 && channel < 4 ? kChannelLetters[channel] : "");
    // The label lies outside the group's bounds, so it is a child of the group's parent; deletion
    // with that parent is switched off and the group is named as its owner.
    label_ = new Text(frame, parent, name + " Label", letter, std::nullopt, kLayoutHidden, std::nullopt, std::nullopt,
                      std::nullopt, true);
    label_->SetDeleteWithParent(false);
    label_->SetOwner(this);
    label_->SetEnabled(true);
    label_->clicked.connect([this] { FocusSlider(); });
    UpdateReadout();
    UpdateSliderPosition();
}

RGBASlider* RGBASliderGroup::GetRGBASlider() const
{
    return static_cast<RGBASlider*>(slider_);
}

void RGBASliderGroup::SetSliderColor(uint32_t colour)
{
    GetRGBASlider()->SetBaseColour(colour);
    slider_->InvalidateAll();
}

void RGBASliderGroup::OnBoundsChanged()
{
    const Rect b = GetBounds();
    slider_->SetBounds(0, 0, b.Width(), b.Height());
    if (label_ != nullptr) {
        // Centres the label vertically on the group: top 10, height 21 and label height 11 give 10
        // + (20 - 10) / 2 = 15.
        const int y = b.top + ((b.Height() - 1) - (label_->Height() - 1)) / 2;
        label_->SetPosition(b.left - 15, y);
    }
    // Positions are pixel columns, so a new width moves the thumb even when the value stays the
    // same.
    UpdateSliderPosition();
}

} // namespace UI
