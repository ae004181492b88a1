#pragma once

#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/PopupManager.h"
#include "vesk/panels/PopupManagerBase.h"
#include "vesk/panels/SamplePanel.h"
#include "vesk/views/OptionsView.h"
#include "vesk/views/VeskViewLayout.h"

#include "ui/core/HostWindowStyle.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Controller {
class BoolParam;
}

namespace DSP::Vesk {
class VeskElement;
}

namespace Command {
struct CommandInvocation;
}

namespace TestAutomation {
class AutomationResponse;
}

namespace UI {

class AboutPopup;
class AdditionalSoundsPopup;
class AllView;
class AudioCanvas;
class AudioUpdater;
class ContextMenuHandler;
class EffectsController;
class ModDragController;
class ModAssignContextMenuHandler;
class ModOutputContextMenuHandler;
class FactoryContentPopup;
class GenPickerView;
class HelpPopup;
class LiteMixerPopup;
class MissingSamplesPopup;
class MixerView;
class OptionsView;
class PianoView;
class PoolView;
class PresetView;
class SamplePanelView;
class SimpleTimer;
class SimpleTutorialPopup;
class TimeView;
class ToolsView;
class UndockedPresetWindow;
class VennicRTPopup;
class VeskController;
class VeskDrawerButton;
class VeskResizeButton;
class VeskSlider;
class VeskToolTip;

// The editor's root window: lays out every panel from its own size, answers the root controller
// while it is its view, holds the popup manager, draws the MIDI-learn overlay and writes the
// panel state back to the settings on the way out. UI thread only.
class VeskView : public Window,
                 public VeskViewBase,
                 public PitchModeHost,
                 public OptionsViewHost,
                 public PopupRootView {
public:
    // The windows panel building makes, all children of this view (deleted with it; the pool
    // views are detached first and deleted after the panel state is written). Any may be null:
    // the layout skips what is missing and measures it as 0 x 0.
    struct Panels {
        Window* global = nullptr;
        ToolsView* tools = nullptr;
        GenPickerView* genPicker = nullptr;
        SamplePanelView* samplePanel = nullptr;
        Window* masterPanel = nullptr;
        MixerView* mixer = nullptr;
        PianoView* piano = nullptr;
        Window* mod = nullptr;
        AllView* allPools = nullptr;
        TimeView* time = nullptr;
        std::array<PoolView*, 4> pools {};
        VeskDrawerButton* sampleButton = nullptr;
        VeskDrawerButton* masterButton = nullptr;
        VeskDrawerButton* modButton = nullptr;
        VeskDrawerButton* keyboardButton = nullptr;
        Window* rightTabGap = nullptr;
        Window* bottomTabGap = nullptr;
        Window* separator = nullptr;
        Window* rightEdge = nullptr;
        Window* bottomEdge = nullptr;
        VeskSlider* opacitySlider = nullptr;
        VeskSlider* brushSlider = nullptr;
        VeskSlider* eraserSlider = nullptr;
        Window* midiLearnClose = nullptr;
        VennicRTPopup* stretchNotice = nullptr;
    };

    static constexpr int kAnimationTag = int(0xABBAD00D);
    static constexpr uint32_t kAnimationMs = 150;
    static constexpr int kToolTipWrapWidth = 400;

    // Registers with the controller as its view; the controller outlives the view.
    VeskView(Frame* frame, VeskController* controller);
    ~VeskView() override;

    // In this order. The resize grip asks for (dx, dy) through the second; the fourth fires when
    // the last panel animation has ended. The first, third and fifth are for the main window's
    // use; the view itself never fires them.
    boost::signals2::signal<void()> FirstNotice;
    boost::signals2::signal<void(const Point&)> ResizeRequested;
    boost::signals2::signal<void()> ThirdNotice;
    boost::signals2::signal<void()> AnimationsEnded;
    boost::signals2::signal<void()> FifthNotice;
    // The options page's "Audio Hardware Setup..." button.
    boost::signals2::signal<void()> AudioSetupRequested;

    // The four send-effect popups (slots 4-7), each framing its effect panel.
    void BuildEffectPopups();
    EffectsController* GetEffectsController() const { return effects_.get(); }
    const std::shared_ptr<ModDragController>& GetModDragController() const { return modDrag_; }

    // Makes every panel, slider and popup, in their first state; the constructor runs it once.
    virtual void BuildPanels();
    void AttachPanels(const Panels& panels);
    const Panels& GetPanels() const { return panels_; }
    bool IsBuilding() const { return building_; }
    void SetBuilding(bool building) { building_ = building; }

    VeskController* GetController() const { return controller_; }
    PopupManager& GetManager() { return popups_; }

    // Layout.
    PanelBits GetPanelBits() const { return panelBits_; }
    void SetPanelBits(PanelBits bits) { panelBits_ = bits; }
    RootLayout ComputeLayout(PanelBits bits) const;
    void AnimateLayoutTransition(const RootLayout& from, const RootLayout& to);
    void OnAnimationsFinished();

    PoolView* GetCurrentPoolView() const;
    void SetDragHoverPool(std::optional<uint32_t> pool);
    std::optional<uint32_t> GetDragHoverPool() const { return dragHoverPool_; }
    void OnStretchSettingsChanged();
    VeskToolTip* GetToolTip() const { return toolTip_.get(); }
    Window* GetRememberedFocus() const { return focusWindow_; }

    // The key the knob context menu is given: a macro knob's parameter id in place of its key path.
    static String KnobContextKey(const String& keyPath);
    // The editor's context and undo commands; false when the invocation is not one they take.
    bool OnKnobContext(const Command::CommandInvocation& invocation);
    bool OnMacroContext(const Command::CommandInvocation& invocation);
    bool OnModAssignContext(const Command::CommandInvocation& invocation);
    bool OnModOutputContext(const Command::CommandInvocation& invocation);

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override { ApplyLayout(); }
    void OnStyleRefresh() override { RefreshStyleColors(); }
    void RefreshStyleColors();

    // VeskViewBase.
    void OnDockedPanelChanged() override;
    void OnPoolSelected() override;
    void OnMacroViewVisibilityChanged() override;
    void OnPresetBrowserDockingChanged() override;
    void OnUndockedMixerVisibilityChanged() override;
    void OnUndockedPresetBrowserVisibilityChanged() override;
    void OnModViewChanged() override;
    void OnMIDILearnModeChanged() override;
    void Refresh() override;
    void OnPoolSampleChanged(uint32_t pool) override;
    void Relayout() override { ApplyLayout(); }
    void CloseAllPopups() override { popups_.CloseAllPopups(); }
    PopupManagerBase* GetPopupManager() const override { return &popupBridge_; }
    Frame* GetViewFrame() const override { return GetFrame(); }
    // The editor's own window: its message boxes centre on it and its dialogs stay above it.
    Native::NativeWindow GetOwnerWindow() const override;
    bool IsAllPoolsViewShown() const override;

    // PitchModeHost.
    void ShowTimeStretchNotice() override;
    PianoRollKeyboard* GetKeyboard() const override;

    // OptionsViewHost.
    void SetToolTipsEnabled(bool enabled) override;
    PoolView* GetPoolView(uint32_t pool) const override { return pool < 4 ? panels_.pools[pool] : nullptr; }
    AllView* GetAllView() const override { return panels_.allPools; }
    void ApplyLayout() override;
    void SetStretchOctaves(int octaves) override;
    // The audio set-up belongs to the standalone program's main window, which listens to
    // AudioSetupRequested; inside a plug-in host no one does.
    void RequestAudioHardwareSetup() override { AudioSetupRequested(); }
    bool ResetTutorialAndReminders() override;

    // PopupRootView.
    void OnPopupVisibilityChanged() override;

    // ---- Floating windows, docking, automation queries and help ----
    // (VeskViewFloating.cpp, VeskViewDocking.cpp, VeskViewAutomation.cpp, VeskViewHelp.cpp)

    // Test automation about the target's direct children: "GetInfo" reports the dual list boxes'
    // items with their screen centres and the preset controls' captions; "EnsureVisible:L:" or
    // "EnsureVisible:R:" followed by a caption scrolls that item of a dual list box into view and
    // reports its centre. False for other commands and without a target.
    virtual bool HandleAutomationQuery(const String& command, Window* target,
                                       TestAutomation::AutomationResponse& reply);

    // The mixer's, modulation view's, preset browser's and macro view's host windows, each with a
    // frame of its own and no native window until a panel floats. Panel building calls it once.
    void BuildFloatingWindows();
    // Each moves its panel between its docked place and its floating window as the controller's
    // docking flags say.
    void UpdateMixerDocking();
    void UpdateModViewDocking();
    void UpdatePresetBrowserDocking();
    void UpdateMacroWindow();
    // The user closed a floating window.
    void OnMixerHostClosed();
    void OnModViewHostClosed();
    void OnPresetBrowserHostClosed();
    // The browser changed its size (its mode) while it floats.
    void OnFloatingPresetBrowserSized();
    void CloseFloatingPresetBrowser();
    // The controller's docking notifications.
    void OnDockingChanged();
    void OnUndockedWindowsChanged();
    void OnModViewDockingChanged();

    Native::HostWindow* GetFloatingMixerHost() const { return floating_.mixer.get(); }
    Native::HostWindow* GetFloatingModViewHost() const { return floating_.modView.get(); }
    Native::HostWindow* GetFloatingPresetHost() const { return floating_.presets.get(); }
    Native::HostWindow* GetFloatingMacroHost() const { return floating_.macro.get(); }
    UndockedPresetWindow* GetUndockedPresetWindow() const { return floating_.presetRoot; }
    Window* GetUndockedMacroView() const { return floating_.macroView; }

    bool IsUpdateCheckDue() const;
    // Starts the updater silently when the check is due; panel building calls it once.
    void StartUpdateCheckIfDue();
    // Opens the manual with the desktop's PDF viewer; a message box explains a failure.
    // The manual in the install folder ("InstallPath", else the program files folder).
    String HelpDocumentPath() const;
    bool OpenHelpDocument();

    // What the update check and the help document reach outside the editor; tests replace them.
    struct OutsideServices {
        std::function<int64_t()> now;             // seconds since 1970
        std::function<bool()> startSilentUpdater; // the updater with "-silent", not waited for
        std::function<bool(const String&)> openDocument;
        // Unset: a message box on the editor's window.
        std::function<void(const String& caption, const String& text)> showMessage;
    };
    static OutsideServices DefaultOutsideServices();
    OutsideServices outside = DefaultOutsideServices();

    // ---- Panel building and the panels' callbacks (VeskViewPanels.cpp, VeskViewCallbacks.cpp) ----
    // Brush and eraser sizes, in pixels of the display's tool cursor, and their slider positions.
    static constexpr float kMinToolSize = 4.0f;
    static constexpr float kMaxToolSize = 100.0f;
    static constexpr float kDefaultToolSize = 52.0f;
    static float ToolSizeOfPosition(int position, int maximum);
    static int PositionOfToolSize(float size, int maximum);
    // A stored slider position kept inside the slider's range.
    static int ClampedPosition(int stored, int maximum);

    // Panel index 3 sample, 4 master, 5 piano, 6 modulation view.
    void SetPanelVisible(size_t panel, bool visible, bool animate);
    bool IsPanelVisible(size_t panel) const { return panel < panelBits_.size() && panelBits_[panel]; }
    void ApplyPanelVisibility(PanelBits bits);
    void UpdateAllPoolsMode();
    void UpdatePoolViewVisibility();
    void UpdateDrawerButtons();
    void UpdateToolSliders();
    void UpdateTimeViewVisibility();
    void PlaceNoticePopups();
    void UpdateTabOrder();
    // The view's last own virtual operation: the controller refreshes every sub-controller.
    virtual void RefreshControllers();

    void OnMasterDrawerClicked();
    void OnSampleDrawerClicked();
    void OnKeyboardDrawerClicked();
    void OnModDrawerClicked();
    void OnOpacityPositionChanged(int position);
    void OnBrushSliderChanged(int position);
    void OnEraserSliderChanged(int position);
    void OnDisplayToolSizeChanged();
    void OnToolChanged();
    void OpenHelpResource(uint32_t action) override;
    // Only the first path counts, and only when it names a regular local file. The point is in
    // the frame, where the drop ended; without one, the pointer's.
    void OnFilesDropped(const std::vector<String>& paths);
    void OnFilesDropped(const std::vector<String>& paths, const Point& at);
    void UpdateDropTarget();
    // The controller's docked panel changed: the drawer buttons follow it.
    void OnDockedPanelShown();
    void CheckContentLibrary();
    void ShowWavetableLoadError();
    void CloseMissingSamplesPopup();
    void ShowMissingSamplesPopup();
    // Each main-window idle tick.
    void OnIdle();

    void OnTimer(int id) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    bool OnKeyDown(int key, unsigned modifiers, int repeat) override;
    unsigned OnDragEnter(int x, int y, const Native::DragInfo& info) override;
    void OnDragLeave() override;

    OptionsView* GetOptionsView() const { return options_; }
    HelpPopup* GetHelpPopup() const { return help_; }
    SimpleTutorialPopup* GetTutorialPopup() const { return tutorial_; }
    MissingSamplesPopup* GetMissingSamplesPopup() const { return missingSamples_; }
    LiteMixerPopup* GetLiteMixerPopup() const { return liteMixer_; }
    VeskResizeButton* GetResizeGrip() const { return resizeGrip_; }
    bool IsAllPoolsMode() const { return allPoolsMode_; }
    std::optional<uint32_t> GetStartTimer() const { return startTimer_; }
    bool IsLibraryChecked() const { return libraryChecked_; }

    // Asked Yes/No (false when no one can answer), and a web page handed to the desktop.
    virtual bool AskYesNo(const String& caption, const String& text);
    virtual void OpenWebPage(const String& url);
    // ---- end of panel building and callbacks ----

protected:
    // The view alone, its panels left to the caller (AttachPanels); for checks of its own parts.
    struct WithoutPanels {};
    VeskView(Frame* frame, VeskController* controller, WithoutPanels);

    // Modal: the chosen item has run when these return.
    virtual void ShowContextMenu(ContextMenuHandler& menu);
    virtual void ShowContextMenu(ModAssignContextMenuHandler& menu);
    virtual void ShowContextMenu(ModOutputContextMenuHandler& menu);

private:
    // The product popups' view of the one manager: the same slots, so both kinds of caller see
    // one popup per index.
    class PopupBridge : public PopupManagerBase {
    public:
        explicit PopupBridge(PopupManager& manager) : manager_(manager) {}
        bool RegisterPopup(uint32_t index, VeskPopupWindow* popup) override;
        void UnregisterPopup(VeskPopupWindow* popup) override;
        void ShowPopup(uint32_t index) override { manager_.ShowPopup(int(index)); }
        void ClosePopup(uint32_t index) override { manager_.ClosePopup(int(index)); }
        bool IsPopupVisible(uint32_t index) const override;

    private:
        PopupManager& manager_;
    };

    void RegisterCommands();
    bool PoolHasSample(uint32_t pool) const;
    bool AnyPoolHasSample() const;
    bool IsMIDILearnOn() const;
    void WritePanelState() const;

    VeskController* controller_;
    std::unique_ptr<EffectsController> effects_;
    std::shared_ptr<ModDragController> modDrag_;
    bool building_ = true;
    bool startingAnimations_ = false;
    PopupManager popups_;
    mutable PopupBridge popupBridge_ {popups_};
    Panels panels_;
    PanelBits panelBits_;
    std::optional<uint32_t> dragHoverPool_;
    uint32_t overlayOutline_ = 0xFFDFBF6Du;
    uint32_t overlayFill_ = 0x0AFFFFFFu;
    // The MIDI-learn switch every draw reads, found by its name once for the element that holds it.
    mutable std::weak_ptr<DSP::Vesk::VeskElement> learnElement_;
    mutable Controller::BoolParam* learnParam_ = nullptr;
    std::unique_ptr<VeskToolTip> toolTip_;
    Window* focusWindow_ = nullptr;
    std::vector<boost::signals2::scoped_connection> commands_;

    // ---- Panel building and callbacks: state ----
    void ConnectPanel(boost::signals2::connection connection) { panelConnections_.emplace_back(connection); }
    void BuildSliders();
    void BuildPopups();
    void RestackPanels();
    void RestorePanelState();
    bool IsModViewDockedNow() const;
    void ToggleDrawer(size_t panel, VeskDrawerButton* button, const char* key);
    // The display reports every change, ours too: only the others move a slider.
    void SendToolSize(float size);

    std::shared_ptr<AudioCanvas> audioCanvas_;
    std::unique_ptr<AudioUpdater> updater_;
    Window* waveformIcon_ = nullptr;
    Window* spectrogramIcon_ = nullptr;
    OptionsView* options_ = nullptr;
    HelpPopup* help_ = nullptr;
    AboutPopup* about_ = nullptr;
    MissingSamplesPopup* missingSamples_ = nullptr;
    LiteMixerPopup* liteMixer_ = nullptr;
    AdditionalSoundsPopup* additionalSounds_ = nullptr;
    FactoryContentPopup* factoryContent_ = nullptr;
    SimpleTutorialPopup* tutorial_ = nullptr;
    VeskResizeButton* resizeGrip_ = nullptr;
    bool allPoolsMode_ = false;
    std::optional<uint32_t> startTimer_;
    bool startTimerDone_ = false;
    bool libraryChecked_ = false;
    bool idleStarted_ = false;
    bool sendingToolSize_ = false;
    std::unique_ptr<SimpleTimer> idleTimer_;
    std::vector<boost::signals2::scoped_connection> panelConnections_;
    // ---- end of panel building and callbacks: state ----

    // ---- Floating windows (VeskViewFloating.cpp) ----
    // Declared last, so the host windows go before the members a panel floating in one may reach.
    // Each deletes its frame's root: a floating panel, the undocked preset window or the undocked
    // macro view.
    struct FloatingWindows {
        FloatingWindows();
        ~FloatingWindows();
        FloatingWindows(const FloatingWindows&) = delete;
        FloatingWindows& operator=(const FloatingWindows&) = delete;

        std::unique_ptr<Native::HostWindow> mixer;
        std::unique_ptr<Native::HostWindow> modView;
        std::unique_ptr<Native::HostWindow> presets;
        std::unique_ptr<Native::HostWindow> macro;
        UndockedPresetWindow* presetRoot = nullptr;
        Window* macroView = nullptr;
        // Each fixed window's own close box, shown while no window manager draws one.
        Window* mixerClose = nullptr;
        Window* modViewClose = nullptr;
        Window* macroClose = nullptr;
        std::vector<boost::signals2::scoped_connection> connections;
        boost::signals2::scoped_connection browserSized;
        boost::signals2::scoped_connection browserVisibility;
    };
    // Owned by owner (none for 0), which it then stays above.
    void OpenFloatingWindow(Native::HostWindow& host, const String& title, const Point& clientSize,
                            const Native::HostWindowStyle& style, Native::NativeWindow owner);
    void FitFloatingBrowser(PresetView& browser);
    Window* MakeCloseBox(Window& panel, void (VeskView::*closed)());
    // Without a window manager nothing draws a floating window's caption, so the panel carries
    // a close box of its own in its top-right corner while it floats there.
    static void ShowCloseBox(Window* box, const Window& panel, const Native::HostWindow& host, bool floating);
    void HideAboutAndPlaceNotices();
    void OnMacroHostClosed();
    FloatingWindows floating_;
};

} // namespace UI
