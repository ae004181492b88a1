#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>

namespace UI {

// The abstract clickable widget every button derives from: turns mouse and keyboard input into
// a pressed state, a keyboard highlight and seven signals, and sends the command named by its
// "CommandID" property on every click. Draws nothing itself. UI thread only.
class Button : public Window {
public:
    String GetAccessibleName() const override;
    int32_t GetAccessibleRole() const override;
    int32_t GetAccessibleStateBits() const override;
    String GetAccessibleDefaultAction() const override { return String("Press"); }
    std::optional<bool> DoAccessibleDefaultAction() override;
    Rect GetAccessibleBounds() const override;
    // Any other value makes the button ignore the left button and the keyboard.
    enum Mode : int32_t { Momentary = 0, Latching = 1, ActOnPress = 2, Toggle = 3 };

    Button(Frame* frame, Window* parent, const String& name, Mode mode);
    ~Button() override;

    boost::signals2::signal<void()> Clicked;
    boost::signals2::signal<void()> DoubleClicked;
    boost::signals2::signal<void()> RightClicked;
    boost::signals2::signal<void()> AltClicked;
    boost::signals2::signal<void()> PressStarted;
    boost::signals2::signal<void()> PressEnded;
    boost::signals2::signal<void()> FocusGained;

    // Every subclass draws its own look from the pressed and highlighted states.
    void Draw(DrawContext& context) override = 0;
    String GetAccessibleValueText() const override { return String("Button"); }
    // A control: a leaf of the accessibility tree.
    bool RefusesFocus() const override { return false; }
    void OnEnabledChanged() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnRightMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;
    bool OnKeyUp(int key, unsigned flags) override;
    bool OnChar(int, unsigned, int) override { return false; }

    // A press and a release at the centre (width / 2, height / 2), no modifiers.
    virtual void PerformClick();
    virtual uint8_t GetDisabledAlpha() const { return 135; }
    virtual void OnPressedChanged() {}
    // Edges included.
    virtual bool HitTest(const Point& point) const;
    virtual void ExecuteCommandID();

    void SetPressed(bool pressed);
    void SetHighlighted(bool highlighted);
    bool IsPressed() const { return pressed_; }
    bool IsHighlighted() const { return highlighted_; }
    bool IsRightButtonHeld() const { return rightButtonHeld_; }
    Mode GetMode() const { return mode_; }
    // Groups switch their members' modes as they join.
    void SetMode(Mode mode) { mode_ = mode; }
    // The stored hit rectangle when not empty, else the local bounds.
    Rect GetHitRect() const;

    // Set directly by owners when the sensitive area must differ from the window.
    Rect hitRect {0, -1, 0, -1};
    // Set directly by subclasses and owners.
    bool rightClickEnabled = false;
    bool focusOnClick = true;
    bool pressSignalsEnabled = false;
    bool mainReturnActivates = false;
    bool distinctDoubleClick = false;

private:
    bool HoldsCapture() const;
    void TakeFocusOnClick();

    bool pressed_ = false;
    bool highlighted_ = false;
    bool rightButtonHeld_ = false;
    Mode mode_;
};

} // namespace UI
