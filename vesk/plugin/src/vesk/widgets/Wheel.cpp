/*
 * Keeps a whole-pixel position as the wheel's state and derives both the reported value and the
 * filmstrip frame from it. Owners set it through SetValue, which stays silent; a drag goes through
 * SetPosition, which fires ValueChanged. A press records the pointer and the position and takes
 * the mouse capture, moves are measured from that press, and the release fires Released. The label
 * is a sibling window that has to be placed again when the wheel's bounds change.
 */
#include "vesk/widgets/Wheel.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/PropertyTypes.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

constexpr const char* kModFilmstrip = "UI/png/Skin/Wheel/modwheel_filmstrip.png";
constexpr const char* kPitchFilmstrip = "UI/png/Skin/Wheel/pitchwheel_filmstrip.png";
constexpr unsigned kLabelFont = 10;
constexpr int kLabelRise = 16;
constexpr int kLabelShift = 3;

} // namespace

Wheel::Wheel(Frame* frame, Window* parent, const String& name, const String& label, std::pair<float, float> range,
             int kind)
    : Window(frame, parent, name), kind_(kind), valueMin_(range.first), valueMax_(range.second)
{
    filmstrip_ = GetImageResource(kModFilmstrip);
    if (kind_ == kPitchWheel)
        filmstrip_ = GetImageResource(kPitchFilmstrip);
    // Counts whole frames only; zero makes FrameIndex return -1, and Draw then skips the image.
    frameCount_ = filmstrip_ && !filmstrip_->IsEmpty() ? filmstrip_->Height() / kFrameHeight : 0;
    AddProperty<String>("Label", PropertyType::kString, label);
    // The label lives beside the wheel, so it is drawn outside the wheel's bounds.
    labelText_ = new Text(frame, parent, name + " Wheel Label", label, kLabelFont, kLayoutFull, std::nullopt,
                          std::nullopt, std::nullopt, true);
    ConnectChanged("Label", [this] {
        if (labelText_ != nullptr)
            labelText_->SetText(GetProperty<String>("Label").ValueOr(String()));
    });
    SetValue(valueMin_);
    const int width = filmstrip_ && !filmstrip_->IsEmpty() ? filmstrip_->Width() : 0;
    Resize({width, kFrameHeight});
    PlaceLabel();
}

Wheel::Wheel(Frame* frame, Window* parent, const String& name) : Wheel(frame, parent, name, String(), {0.f, 1.f}, 0)
{
}

Wheel::~Wheel()
{
    // A wheel without a parent has no one else to delete its label.
    if (GetParent() == nullptr)
        delete labelText_;
}

bool Wheel::HoldsCapture() const
{
    return GetFrame()->GetCaptureWindow() == this;
}

// Rounds to the nearest position: with a range of -1 to 1 and 57 as the highest position, 0 gives
// 28.5 and so 29. Values outside the range end at the nearer limit, and an empty range gives
// position 0 instead of dividing by zero.
void Wheel::SetValue(float value)
{
    const double span = double(valueMax_) - double(valueMin_);
    const long long p = span == 0 ? 0 : std::llround((double(value) - valueMin_) / span * positionMax_);
    if (p == position_)
        return;
    position_ = static_cast<int>(std::clamp<long long>(p, 0, positionMax_));
    InvalidateAll();
}

void Wheel::SetPosition(int position, bool notify)
{
    // Compared after the limit, so a drag past either end reports nothing more.
    position = std::clamp(position, 0, positionMax_);
    if (position == position_)
        return;
    // Stored before the signal fires, so a handler that reads Value or GetPosition sees the new
    // state.
    position_ = position;
    if (notify)
        ValueChanged(Value());
    InvalidateAll();
}

float Wheel::Value() const
{
    if (positionMax_ == 0)
        return valueMin_;
    const float value = valueMin_ + float(position_) / float(positionMax_) * (valueMax_ - valueMin_);
    return integerValues ? std::round(value) : value;
}

// The strip runs backwards: position 0 shows the last frame and the highest position shows frame
// 0. With 10 frames and 57 as the highest position, 28 gives step 4 and frame 5; 57 gives step 10,
// which is cut to 9 so the index doesn't fall to -1.
int Wheel::FrameIndex() const
{
    // A filmstrip shorter than one frame has nothing to show; a one-pixel wheel has one position.
    if (frameCount_ <= 0)
        return -1;
    if (positionMax_ <= 0)
        return 0;
    const long long step = static_cast<long long>(position_) * frameCount_ / positionMax_;
    return frameCount_ - static_cast<int>(std::min<long long>(step, frameCount_ - 1)) - 1;
}

void Wheel::Draw(DrawContext& context)
{
    const int index = FrameIndex();
    // An index of 0 or more also means filmstrip_ is set, because frameCount_ is positive only for
    // a loaded image.
    if (index >= 0) {
        const int top = index * kFrameHeight;
        context.DrawImage(*filmstrip_, {0, filmstrip_->Width() - 1, top, top + kFrameHeight - 1}, {0, 0},
                          GetEffectiveAlpha());
    }
    Window::Draw(context);
}

void Wheel::OnBoundsChanged()
{
    // The highest position is one less than the height, so 58 pixels give 0 to 57, and a height of
    // zero gives 0 rather than -1.
    positionMax_ = std::max(Height() - 1, 0);
    PlaceLabel();
}

// Centres the label 3 pixels left of the wheel's middle. A wheel at left 100, 40 wide, with a
// label 30 wide puts the label at 100 + 20 - 3 - 15 = 102.
void Wheel::PlaceLabel()
{
    if (labelText_ == nullptr)
        return;
    const Rect bounds = GetBounds();
    const int centre = bounds.left + Width() / 2 - kLabelShift;
    labelText_->SetPosition(centre - labelText_->Width() / 2, bounds.top - kLabelRise);
}

bool Wheel::OnMouseDown(const MouseEvent& event)
{
    dragging_ = true;
    pressPoint_ = event.position;
    GetFrame()->SetCaptureWindow(this);
    InvalidateAll();
    pressPosition_ = position_;
    return true;
}

bool Wheel::OnMouseMove(const MouseEvent& event)
{
    // Measured from the press, not the last move, so limiting at the ends adds no drift. Up is
    // positive: pressed at y 40 on position 10, a move to y 25 gives 25. Once another window has
    // the capture, moves change nothing.
    if (dragging_ && HoldsCapture())
        SetPosition(pressPosition_ + (pressPoint_.y - event.position.y), true);
    return true;
}

bool Wheel::OnMouseUp(const MouseEvent&)
{
    dragging_ = false;
    // Released only while this wheel holds it, so a capture since taken by another window is left
    // alone.
    if (HoldsCapture())
        GetFrame()->ReleaseCapture();
    InvalidateAll();
    Released();
    return true;
}

bool Wheel::OnRightMouseDown(const MouseEvent&)
{
    RightClicked();
    return false;
}

} // namespace UI
