#pragma once

#include "ui/core/Geometry.h"

#include <memory>
#include <optional>

namespace Util {
class ConfigFile;
}

namespace UI {

class DrawContext;
class Frame;
class Window;

// A frame's run-time design mode. It is on while the settings allow it ("RuntimeDesignEnable" on,
// "PreventRuntimeDesign" off), the frame is not excluded, exactly one lock key is toggled and the
// frame's host window is open; a caller may also hold it on (SetActive). While active, the design
// tools take input and draw their overlay; the tools come later, so input is handed on. UI thread
// only.
class Design {
public:
    explicit Design(Frame* frame);
    ~Design();
    Design(const Design&) = delete;
    Design& operator=(const Design&) = delete;

    bool IsActive() const { return active_; }
    // Held on by the caller (a capture, a popup of a designed frame), whatever the rule says.
    void SetActive(bool active)
    {
        held_ = active;
        Reevaluate();
    }
    // Evaluates the switching rule and switches.
    void Reevaluate();
    bool HandleMouseEvent(int, int, int, unsigned) { return false; }
    bool HandleKeyEvent(int, int, int, unsigned, bool) { return false; }
    bool IsOverlayShown() const { return false; }
    void DrawOverlay(DrawContext&) {}
    void ForgetWindow(Window*) {}
    // Reads "PreventRuntimeDesign" and "RuntimeDesignEnable" again; the next evaluation uses them.
    void ReloadSettings();
    int SettingsReloads() const { return settingsReloads_; }
    Frame* GetFrame() const { return frame_; }
    // Set by the pixel zoom; never cleared.
    void SetCaptureRect(const Rect& rect) { captureRect_ = rect; }
    // What captures copy: the set rectangle, else the whole client area.
    Rect GetCaptureRect() const;

private:
    void ReadSettings();
    // The rule without the caller's hold.
    bool Desired() const;

    Frame* frame_;
    std::unique_ptr<Util::ConfigFile> settings_;
    bool active_ = false;
    bool held_ = false;
    bool prevented_ = false;
    bool notEnabled_ = true;
    std::optional<Rect> captureRect_;
    int settingsReloads_ = 0;
};

} // namespace UI
