#pragma once

#include "ui/core/Geometry.h"
#include "ui/core/MouseEvent.h"

#include <memory>

namespace Util {
class ConfigFile;
}

namespace UI {

class Design;
class DesignAid;
class DrawContext;
class Frame;
class Window;

// What a frame asks of its design mode: key and mouse routing, the overlay and the capture
// rectangle. The core knows the design mode only through these calls; design/ supplies them.
class FrameDesignHooks {
public:
    virtual ~FrameDesignHooks() = default;
    virtual Design& GetDesign() = 0;
    virtual bool IsActive() const = 0;
    virtual void SetActive(bool active) = 0;
    virtual void Reevaluate() = 0;
    virtual void ReloadSettings() = 0;
    virtual bool HandleMouseEvent(const MouseEvent& event) = 0;
    virtual bool HandleKeyEvent(int type, int key, int character, unsigned flags, bool repeated) = 0;
    virtual bool IsOverlayShown() const = 0;
    virtual void DrawOverlay(DrawContext& context) = 0;
    virtual void ForgetWindow(Window* window) = 0;
    virtual Rect GetCaptureRect() const = 0;
};

// What frames and the canvas ask of the canvas's design aid panel.
class DesignAidHooks {
public:
    virtual ~DesignAidHooks() = default;
    virtual DesignAid& GetDesignAid() = 0;
    // The frame the panel itself sits in.
    virtual Frame* GetAidFrame() const = 0;
    virtual void ForgetFrame(Frame* frame) = 0;
    // modifiers: the keys held with this key event (the toolkit's mouse-state bits).
    virtual bool HandleKey(int type, int key, unsigned modifiers) = 0;
    // The pixel zoom follows the frame the mouse entered.
    virtual void SetPixelZoomTarget(Frame* frame) = 0;
    // A frame that outlives the canvas stops telling this panel.
    virtual void DetachFrom(FrameDesignHooks& design) = 0;
};

// How the core makes what the design floor supplies: every frame's design mode, the canvas's
// design aid panel and its palette editor. design/ installs the table when the toolkit loads, so
// that the core neither includes nor calls the design floor.
struct DesignModeHooks {
    std::unique_ptr<FrameDesignHooks> (*createFrameDesign)(Frame* frame) = nullptr;
    std::unique_ptr<DesignAidHooks> (*createDesignAid)(Frame* hostFrame) = nullptr;
    Window* (*createPaletteEditor)(Frame* hostFrame, Util::ConfigFile* settings) = nullptr;
};

// Replaces the table; during loading, before any frame exists.
void InstallDesignModeHooks(const DesignModeHooks& hooks);

// Through the installed table; a hook that was never installed ends the process, as a frame
// without its design mode cannot be made.
std::unique_ptr<FrameDesignHooks> CreateFrameDesign(Frame* frame);
std::unique_ptr<DesignAidHooks> CreateDesignAid(Frame* hostFrame);
Window* CreatePaletteEditor(Frame* hostFrame, Util::ConfigFile* settings);

} // namespace UI
