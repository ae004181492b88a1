#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"
#include "ui/core/MouseEvent.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Util {
class ConfigFile;
}

namespace UI {

class DrawContext;
class Frame;
class Window;
namespace Native {
class HostWindow;
}

// What the design asks of the design aid panel and its tools. Without one, messages and
// selections are dropped and the tool calls do nothing; each call below has that as its default.
class DesignAidLink {
public:
    virtual ~DesignAidLink() = default;
    virtual void SetStatusText(const String& text) = 0;
    virtual void SetSelection(const std::vector<Window*>& selection) = 0;
    virtual void UpdateSelectionInfo() {}
    virtual bool IsSnapToGuides() const { return false; }
    virtual void ToggleSnapToGuides() {}
    virtual bool IsDesignForced() const { return false; }
    virtual void ToggleDesignForced() {}
    virtual bool IsShown() const { return false; }
    virtual void SetDesignFrame(Frame*) {}
    virtual void Show() {}
    virtual void Hide() {}
    virtual void HideAll() {}
    virtual void ApplyPropertyEditorVisibility() {}
    virtual void TogglePropertyEditor() {}
    virtual void ShowWindowTree() {}
    virtual void ShowWindowMaker() {}
    virtual void TogglePixelZoomFreeze() {}
    // The window tree's row walking, when the aid has a tree.
    virtual void SelectNextTreeRow() {}
    virtual void SelectPreviousTreeRow() {}
    virtual void SetSelectedTreeRowsExpanded(bool) {}
    virtual void PromptEnded() {}
    virtual void WindowsReparented() {}
    virtual void LayoutLoaded() {}
    virtual void WindowDestroyed(Window*) {}
};

// A frame's run-time design mode. It is on while the settings allow it ("RuntimeDesignEnable" on,
// "PreventRuntimeDesign" off), the frame is not excluded, exactly one lock key is toggled (or the
// aid forces it) and the frame's host window is open; a caller may also hold it on (SetActive).
// While active it takes every key and mouse event of the frame, moves, resizes, aligns and spaces
// the selected windows, keeps guides and an undo history, saves layout files and draws its
// overlay over the frame. UI thread only.
class Design {
public:
    explicit Design(Frame* frame);
    ~Design();
    Design(const Design&) = delete;
    Design& operator=(const Design&) = delete;

    // After a handled event while windows are selected, and from the selection setters.
    boost::signals2::signal<void()> Changed;

    bool IsActive() const { return active_; }
    // Held on by the caller (a popup of a designed frame), whatever the rule says.
    void SetActive(bool active)
    {
        held_ = active;
        Reevaluate();
    }
    // Evaluates the switching rule and switches.
    void Reevaluate();
    // Mouse types: 0 left press, 1 left release, 2 left double click, 3 right press, 4 right
    // release, 5 right double click, 6 move, 7 wheel. Modifiers are read from the key state.
    bool HandleMouseEvent(const MouseEvent& event);
    // Key types: 0 down, 1 up, 2 character; keys are virtual-key codes.
    bool HandleKeyEvent(int type, int key, int character, unsigned flags, bool repeated);

    static constexpr uint32_t kSelectionColour = 0xffffff00u;
    static constexpr uint32_t kDesignOnlyColour = 0xffff0000u; // layout mode 4
    static constexpr uint32_t kDesignCreatedColour = 0xff00ffffu;
    static constexpr uint32_t kGuideColour = 0xffffffffu;
    static constexpr uint32_t kSelectedGuideColour = 0xff00ffffu;
    static constexpr uint32_t kMatchColour = 0xff00ff00u;
    static constexpr uint32_t kMarqueeColour = 0xffc8c8c8u;
    static constexpr size_t kHistoryLimit = 100;
    static constexpr const char* kHostWindowName = "Runtime Design Host Window";
    static constexpr const char* kMouseProxyName = "Runtime Design Mouse Proxy Window";

    bool IsOverlayShown() const { return active_; }
    void DrawOverlay(DrawContext& context);
    // A destroyed window leaves the selection and every record.
    void ForgetWindow(Window* window);

    // Selection, in the order windows were added, without duplicates.
    const std::vector<Window*>& GetSelection() const { return selection_; }
    void AddToSelection(Window* window);
    void ClearSelection();
    void SelectWindow(Window* window);
    void SelectWindows(const std::vector<Window*>& windows);
    void DeselectAll();
    // The window's frame rectangle grown by 5 pixels, repainted, with its centre and edge lines.
    void InvalidateSelectionFrame(Window* window);
    // The local rectangle a window had when it was first selected.
    std::optional<Rect> GetInitialGeometry(Window* window) const;

    // Status line: the prompt or the selection summary, through the design aid.
    void SetDesignAid(DesignAidLink* aid) { aid_ = aid; }
    DesignAidLink* GetDesignAid() const { return aid_; }
    void ShowMessage(const String& text);
    void UpdateStatus();
    String StatusText() const;
    void CancelPrompt();
    std::optional<int> GetPrompt() const { return prompt_; }
    // Reads "PreventRuntimeDesign" and "RuntimeDesignEnable" again; the next evaluation uses them.
    void ReloadSettings();
    int SettingsReloads() const { return settingsReloads_; }
    Frame* GetFrame() const { return frame_; }
    // Set by the pixel zoom; never cleared.
    void SetCaptureRect(const Rect& rect) { captureRect_ = rect; }
    // What captures copy: the set rectangle, else the whole client area.
    Rect GetCaptureRect() const;
    Native::HostWindow* GetHostWindow() const { return host_.get(); }
    Window* GetMouseProxy() const { return proxy_; }

    // Mouse editing.
    Window* HitTestWindow(const Point& point) const;
    static int HitTestHandle(const Window* window, const Point& point);
    std::optional<int> HitTestSelectionHandle(const Point& point) const;
    // Corners in the window's parent coordinates; handle 0 moves, 1-8 resize.
    void SetWindowRect(Window* window, const Point& topLeft, const Point& bottomRight, int handle);
    void AfterGeometryChange(bool dropToggleStores);
    void BeginPlaceNewWindow(const String& typeName, Window* parent, const String& windowName);
    void UpdateHover();

    // Guides: index 0 vertical (x positions), 1 horizontal (y positions).
    const std::vector<int32_t>& GetGuides(int axis) const { return guides_[Axis(axis)]; }
    void AddGuide(int axis, int32_t position, bool selected);
    std::vector<int32_t> GetSelectedGuidePositions(int axis) const;
    void MoveSelectedGuides(int32_t position, int axis);
    void DeleteSelectedGuides();

    // Keys and arrange.
    void PromptAlign(bool toMaximum);
    void PromptSpace();
    void SelectFirstChild();
    void SelectSibling(bool forward);
    void SelectParent();
    void ToggleCenterLines();
    void ToggleEdgeLines();
    void ToggleSelectionFrames();
    void ToggleCrosshair();
    void ToggleDesignAid();
    bool AreSelectionFramesShown() const { return selectionFrames_; }
    bool AreCenterLinesShown() const { return centerLines_; }
    bool AreEdgeLinesShown() const { return edgeLines_; }
    bool IsCrosshairShown() const { return crosshair_; }

    // History, layout files, reparenting and search.
    void PushUndoState();
    void Undo();
    void Redo();
    size_t UndoDepth() const { return undo_.size(); }
    size_t RedoDepth() const { return redo_.size(); }
    void ToggleInitialGeometry(bool allWindows);
    void DeleteSelectedWindows();
    void ToggleNoSelect();
    void BeginReparent(const std::vector<Window*>& windows);
    static String FormatWindowList(const std::vector<Window*>& windows);
    void LoadLayout();
    void SaveLayout();
    void DumpWindowTree();
    void FindWindowByName();
    static bool NameMatches(const String& name, const String& text);

    // Every window known to the first geometry with its local rectangle and whether it was selected.
    struct Snapshot {
        std::vector<std::pair<Window*, std::pair<Rect, bool>>> windows;
    };

private:
    static size_t Axis(int axis) { return axis == 0 ? 0 : 1; }

    void ReadSettings();
    bool Desired(bool& userOff) const;
    void SwitchOn();
    void SwitchOff(bool byUser);
    void OnSelectionChanged();
    void RepaintAndEmptySelection();
    void RepaintSelectionFrames();
    void InvalidateGuides();
    void InvalidateMarquee();
    void InvalidateCrosshair();
    void InvalidateMeasuringArea();
    void CenterCrosshair();
    void EndMarquee();
    void CaptureMouse();
    void ReleaseMouse();

    // held: the buttons and keys of the event being handled.
    void Press(const Point& point, MouseModifiers held);
    void Release();
    void DoubleClick(MouseModifiers held);
    void Move(const Point& point, MouseModifiers held);
    void DragSelection(int dx, int dy, bool shift);
    void PlaceNewWindow(const Point& point);

    void KeyDown(int key, bool repeated, MouseModifiers held);
    void Nudge(int dx, int dy, bool resize);
    void Align(int key);
    void Space(int key);
    void SpaceBy(int axis);

    Snapshot TakeSnapshot() const;
    void ApplyHistory(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    void Reparent();
    void WalkWindowTree(bool askText, bool forward, bool dump);
    bool AskText(String& text);

    void DrawMeasuringHints(DrawContext& context, const Window* target) const;
    void DrawMarquee(DrawContext& context) const;

    Frame* frame_;
    std::unique_ptr<Util::ConfigFile> settings_;
    bool active_ = false;
    bool held_ = false;
    bool prevented_ = false;
    bool notEnabled_ = true;
    // Made at the first switch-on: a frame that never enters design mode keeps its window tree.
    Window* proxy_ = nullptr;
    std::unique_ptr<Native::HostWindow> host_;
    DesignAidLink* aid_ = nullptr;
    std::vector<Window*> noSelect_;
    std::optional<Point> marqueeStart_;
    std::optional<Point> marqueeEnd_;
    Window* marqueeContainer_ = nullptr;
    std::vector<Window*> selection_;
    std::optional<Point> pressPoint_;
    int handle_ = 0;
    std::map<Window*, Rect> dragStart_;
    Window* reference_ = nullptr;
    Window* hover_ = nullptr;
    bool referenceMoved_ = false;
    bool pressOnSelected_ = false;
    uint32_t hoverTimer_ = 0;
    std::optional<int> prompt_;
    String newType_;
    String newName_;
    Window* newParent_ = nullptr;
    std::vector<Window*> reparent_;
    bool selectionFrames_ = true;
    bool centerLines_ = false;
    bool edgeLines_ = false;
    bool crosshair_ = false;
    Rect crossV_ {0, -1, 0, -1};
    Rect crossH_ {0, -1, 0, -1};
    std::array<std::vector<int32_t>, 2> guides_;
    std::array<std::optional<size_t>, 2> guideDrag_;
    std::array<std::set<size_t>, 2> selectedGuides_;
    std::optional<Rect> captureRect_;
    std::map<Window*, Rect> initialGeometry_;
    std::vector<Window*> initialOrder_;
    std::map<Window*, Rect> selectionStore_;
    std::map<Window*, Rect> allStore_;
    std::vector<Snapshot> undo_;
    std::vector<Snapshot> redo_;
    String lastSearch_;
    int settingsReloads_ = 0;
    bool switching_ = false;
};

} // namespace UI
