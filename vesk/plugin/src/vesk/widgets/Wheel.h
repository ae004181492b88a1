#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <utility>

namespace UI {

class DIBits;
class Text;

// The on-screen pitch or modulation wheel: a filmstrip whose frame follows a vertical drag, one
// position per pixel, with a value range mapped linearly onto the positions and a label above
// it. It reports changes; its owner sets its value. Layout type "Wheel". UI thread only.
class Wheel : public Window {
public:
    static constexpr int kPitchWheel = 1;
    static constexpr int kFrameHeight = 58;

    Wheel(Frame* frame, Window* parent, const String& name, const String& label, std::pair<float, float> range,
          int kind);
    // The layout factory's form: a modulation wheel over 0..1.
    Wheel(Frame* frame, Window* parent, const String& name);
    ~Wheel() override;

    boost::signals2::signal<void(float)> ValueChanged;
    boost::signals2::signal<void()> Released;
    boost::signals2::signal<void()> RightClicked;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;

    // No signal fires.
    void SetValue(float value);
    using Window::SetPosition; // (x, y) moves the window
    void SetPosition(int position, bool notify);
    float Value() const;
    int GetPosition() const { return position_; }
    int GetPositionMax() const { return positionMax_; }
    int GetFrameCount() const { return frameCount_; }
    // The filmstrip frame shown at the current position, or -1 when none can be shown.
    int FrameIndex() const;
    bool IsDragging() const { return dragging_; }
    Text* GetLabelText() const { return labelText_; }

    // Set directly by owners.
    bool integerValues = false;

private:
    bool HoldsCapture() const;
    void PlaceLabel();

    int kind_;
    float valueMin_;
    float valueMax_;
    int position_ = 0;
    int positionMax_ = kFrameHeight - 1;
    bool dragging_ = false;
    Point pressPoint_ {0, 0};
    int pressPosition_ = 0;
    std::shared_ptr<DIBits> filmstrip_;
    int frameCount_ = 0;
    Text* labelText_ = nullptr;
};

} // namespace UI
