#pragma once

#include "ui/core/Geometry.h"

namespace UI {

class DrawContext;
class Frame;
class Window;

// A frame's run-time design mode: while active, the design tools take input and draw their
// overlay. The tools come later; this one only keeps the active flag and hands nothing on.
// UI thread only.
class Design {
public:
    explicit Design(Frame* frame) : frame_(frame) {}

    bool IsActive() const { return active_; }
    void SetActive(bool active)
    {
        active_ = active;
        Reevaluate();
    }
    void Reevaluate() {}
    bool HandleMouseEvent(int, int, int, unsigned) { return false; }
    bool HandleKeyEvent(int, int, int, unsigned, bool) { return false; }
    bool IsOverlayShown() const { return false; }
    void DrawOverlay(DrawContext&) {}
    void ForgetWindow(Window*) {}
    // The canvas's design settings were read again.
    void ReloadSettings() { ++settingsReloads_; }
    int SettingsReloads() const { return settingsReloads_; }
    Frame* GetFrame() const { return frame_; }
    // What the capture command copies: the selection when there is one, else the whole canvas.
    Rect GetCaptureRect() const;

private:
    Frame* frame_;
    bool active_ = false;
    int settingsReloads_ = 0;
};

} // namespace UI
