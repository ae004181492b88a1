#pragma once

#include "kvbase/util/String.h"
#include "ui/core/Geometry.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Util {
class ConfigFile;
}

namespace UI {

class DrawContext;
class Frame;
class Window;

// What the design tells the design aid panel. Without one, messages and selections are dropped.
class DesignAidLink {
public:
    virtual ~DesignAidLink() = default;
    virtual void SetStatusText(const String& text) = 0;
    virtual void SetSelection(const std::vector<Window*>& selection) = 0;
};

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

    // After a handled event while windows are selected, and from the selection setters.
    boost::signals2::signal<void()> Changed;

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
    static constexpr uint32_t kSelectionColour = 0xffffff00u;
    static constexpr uint32_t kDesignOnlyColour = 0xffff0000u; // layout mode 4
    static constexpr uint32_t kDesignCreatedColour = 0xff00ffffu;

    bool IsOverlayShown() const { return active_; }
    // Each selected window outlined one pixel outside, with 5 x 5 handles at the corners and at
    // the side middles its size may change along.
    void DrawOverlay(DrawContext& context);
    // A destroyed window leaves the selection and every record.
    void ForgetWindow(Window* window);

    // Selection, in the order windows were added, without duplicates.
    const std::vector<Window*>& GetSelection() const { return selection_; }
    void AddToSelection(Window* window);
    void ClearSelection();
    void SelectWindow(Window* window);
    void SelectWindows(const std::vector<Window*>& windows);
    // The window's frame rectangle grown by 5 pixels, repainted.
    void InvalidateSelectionFrame(Window* window);
    // The local rectangle a window had when it was first selected.
    std::optional<Rect> GetInitialGeometry(Window* window) const;

    // Status line: the selection summary, through the design aid.
    void SetDesignAid(DesignAidLink* aid) { aid_ = aid; }
    void ShowMessage(const String& text);
    void UpdateStatus();
    String StatusText() const;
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
    void OnSelectionChanged();
    void RepaintAndEmptySelection();

    Frame* frame_;
    std::unique_ptr<Util::ConfigFile> settings_;
    bool active_ = false;
    bool held_ = false;
    bool prevented_ = false;
    bool notEnabled_ = true;
    std::optional<Rect> captureRect_;
    DesignAidLink* aid_ = nullptr;
    std::vector<Window*> selection_;
    std::map<Window*, Rect> initialGeometry_;
    int settingsReloads_ = 0;
};

} // namespace UI
