/*
 * Builds the root view's child windows, wires their signals and brings back their stored state.
 * BuildPanels drives it: metrics are registered first, then the pools, the sliders that act on
 * them, the remaining panels, the popups and the floating windows. Pointers gather in a local set
 * that is handed over with AttachPanels, while the helpers write straight into `panels_`, so the
 * order of these steps matters. Stacking and visibility are settled once the windows exist,
 * followed by one direct run of the update methods and the connections that keep them current.
 */
#include "vesk/views/VeskView.h"

#include "vesk/controllers/ModDragController.h"
#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/AudioCanvas.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/VeskSpectrogram.h"
#include "vesk/modulation/ModView.h"
#include "vesk/panels/AboutPopup.h"
#include "vesk/panels/ContentNotices.h"
#include "vesk/panels/HelpPopup.h"
#include "vesk/panels/MasterPanelView.h"
#include "vesk/panels/MissingSamplesPopup.h"
#include "vesk/panels/SamplePanelView.h"
#include "vesk/panels/SimpleTutorialPopup.h"
#include "vesk/panels/VennicRTPopup.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/views/AllView.h"
#include "vesk/views/GenPickerView.h"
#include "vesk/views/GlobalView.h"
#include "vesk/views/MixerView.h"
#include "vesk/views/OptionsView.h"
#include "vesk/views/PianoView.h"
#include "vesk/views/PoolView.h"
#include "vesk/views/TimeView.h"
#include "vesk/views/ToolsView.h"
#include "vesk/widgets/DrawerGaps.h"
#include "vesk/widgets/VeskDrawerButton.h"
#include "vesk/widgets/VeskResizeButton.h"
#include "vesk/widgets/VeskSlider.h"

#include "plugincore/Plugin.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"

#include "kvbase/util/io/ConfigFile.h"

#include <algorithm>
#include <cmath>

#include "vesk/panels/LiteMixerPopup.h"

namespace UI {

namespace {

// The root view's metrics in registration order; the first seventeen re-run the layout.
constexpr std::pair<const char*, int> kMetrics[] = {
    {"Interior Rectangle Margin", 10},
    {"Global Panel Height", 60},
    {"Synth Width", 202},
    {"Master Width", 205},
    {"Tools Width", 39},
    {"Keyboard Height", 77},
    {"Mod Height", 183},
    {"Docked Mixer Y", 61},
    {"Bottom Drawer Button Y-Offset", 14},
    {"Time View Height", 27},
    {"Time View Width", 838},
    {"Drop Shadow Offset", 6},
    {"Opacity Slider Nudge Left", 127},
    {"Opacity Slider Nudge Down", 26},
    {"Brush Slider Nudge Left", -4},
    {"Brush Slider Nudge Down", 150},
    {"Eraser Slider Nudge Down", 211},
    {"Gutter Slider Width", 108},
    // "Undocked Preset Browser Default Size" goes between these two.
    {"Bottom Edge Height", 2},
    {"Bottom Drawer Tab Gap Height", 6},
    {"Right Drawer Edge Offset", 2},
    {"Right Drawer Tab Gap Width", 3},
};
// Counts rows from the top of the table, so indexes 0 to 16 relayout and "Gutter Slider Width" at
// 17 is the first that does not. Adding or moving a row means checking this number and the next
// one.
constexpr size_t kRelayoutMetrics = 17;
// The size property is added just before the row with this index, "Bottom Edge Height".
constexpr size_t kPresetBrowserSizeAfter = 18;

constexpr const char* kDivider = "UI/png/Skin/Backgrounds/samplemaster_divider.png";
constexpr const char* kSpectrogramIcon = "UI/png/Skin/Icons/Icon_Spectrogram.png";
constexpr const char* kWaveformIcon = "UI/png/Skin/Icons/Icon_Waveform.png";
constexpr const char* kMIDIMapClose = "UI/png/Skin/Buttons/Button_MIDIMapClose.png";
constexpr const char* kMIDIMapClosePressed = "UI/png/Skin/Buttons/Button_MIDIMapClose_Pressed.png";

// Replaces the height the brush and eraser sliders are created with; their width stays their own.
constexpr int kToolSliderHeight = 96;

// The fallback is returned when the window has no such int property.
int IntProperty(const Window& window, const char* name, int fallback)
{
    return window.GetProperty<int>(String(name)).ValueOr(fallback);
}

} // namespace

// Maps a slider position linearly onto the tool size range: 0 gives the smallest size, `maximum`
// the largest and half of it the middle. The position is not clamped here, so one outside 0 to
// `maximum` gives a size outside the range.
float VeskView::ToolSizeOfPosition(int position, int maximum)
{
    // Keeps the division below from running with a zero maximum.
    if (maximum <= 0)
        return kMinToolSize;
    return kMinToolSize + float(position) / float(maximum) * (kMaxToolSize - kMinToolSize);
}

int VeskView::PositionOfToolSize(float size, int maximum)
{
    // A NaN would pass through the clamp unchanged, and converting it to int is undefined.
    // Infinities also end up at 0, even the positive one.
    if (!std::isfinite(size))
        return 0;
    const float position = (size - kMinToolSize) / (kMaxToolSize - kMinToolSize) * float(std::max(maximum, 0));
    // Clamping comes before the conversion because a float beyond the range of int has no defined
    // result.
    return int(std::clamp(position, 0.0f, float(std::max(maximum, 0))));
}

// Fits a position from the settings to the slider's present range: with a maximum of 100, a stored
// 140 becomes 100 and -5 becomes 0. A negative maximum is treated as 0, since std::clamp needs its
// lower bound not to exceed the upper.
int VeskView::ClampedPosition(int stored, int maximum)
{
    return std::clamp(stored, 0, std::max(maximum, 0));
}

// Needs both a frame and a controller and does nothing without them. The helpers it calls rely on
// this check and use `controller_` untested.
void VeskView::BuildPanels()
{
    Frame* frame = GetFrame();
    VeskController* controller = controller_;
    if (frame == nullptr || controller == nullptr)
        return;
    Panels made;

    // The metrics must exist before any window is sized: the time view below and the opacity
    // slider in BuildSliders read theirs back, and would fall back to other values if they were
    // missing.
    for (size_t i = 0; i < std::size(kMetrics); ++i) {
        if (i == kPresetBrowserSizeAfter)
            AddProperty(String("Undocked Preset Browser Default Size"), String("Size"), Size {667, 300});
        AddProperty(String(kMetrics[i].first), String("Int"), kMetrics[i].second);
        if (i < kRelayoutMetrics)
            ConnectPanel(ConnectChanged(String(kMetrics[i].first), [this] { ApplyLayout(); }));
    }

    made.genPicker = new GenPickerView(frame, this, controller);
    auto* master = new MasterPanelView(frame, this, String("Master Panel View"), &popups_, 4);
    made.masterPanel = master;
    made.masterButton = new VeskDrawerButton(frame, this, String("Master Drawer Button"),
                                             VeskDrawerButton::Style::MASTER);
    ConnectPanel(made.masterButton->Clicked.connect([this] { OnMasterDrawerClicked(); }));
    made.samplePanel = new SamplePanelView(frame, this, String("Sample Panel View"), &popups_);
    made.sampleButton = new VeskDrawerButton(frame, this, String("Sample Drawer Button"),
                                             VeskDrawerButton::Style::SAMPLE);
    ConnectPanel(made.sampleButton->Clicked.connect([this] { OnSampleDrawerClicked(); }));

    made.rightEdge = new VeskStretchableDrawerGap(frame, this, String("Master/Sample Drawer Edge"), 0);
    made.rightTabGap = new VeskStretchableDrawerGap(frame, this, String("Master/Sample Drawer Gap"), 1);
    made.separator = new StretchableBitmap(frame, this, String("Master/Sample Divider"), String(kDivider), 2, 0, 30, 30,
                                           kLayoutFull);

    const auto element = controller->GetVeskElement();
    // The canvas is made anew on each call, at 44100 when there is no element to give a rate.
    audioCanvas_ = std::make_shared<AudioCanvas>(element ? element->GetSampleRate() : 44100.0f);
    // An updater that already exists is kept. The pool views receive raw pointers to it and to the
    // canvas, while this view holds the owning pointers.
    if (updater_ == nullptr)
        updater_ = std::make_unique<AudioUpdater>();
    std::vector<PoolView*> pools;
    for (uint32_t pool = 0; pool < 4; ++pool) {
        auto* view = new PoolView(audioCanvas_.get(), frame, this, String("Pool %1").ArgUInt(pool), controller,
                                  updater_.get(), pool);
        made.pools[pool] = view;
        pools.push_back(view);
        // A pool view may have no overlay; its brush diameter is then simply not followed.
        if (EditorSelectionOverlay* overlay = view->GetOverlay())
            ConnectPanel(overlay->BrushDiameterChanged.connect([this] { OnDisplayToolSizeChanged(); }));
    }
    // The sliders map their positions through the panels they act on.
    AttachPanels(made);
    BuildSliders();
    // BuildSliders stores its three sliders in `panels_` only. Copying the set back brings them
    // into `made`, which would otherwise carry empty slider pointers into the second AttachPanels
    // call.
    made = panels_;

    // Takes the list of pool views, so it can only be built after the loop above.
    made.allPools = new AllView(audioCanvas_.get(), frame, this, controller, pools);
    made.allPools->Hide();
    made.time = new TimeView(frame, this, controller);
    // Keeps the view's position and takes its size from the metrics, 838 by 27 unless they were
    // changed.
    made.time->SetBounds(made.time->GetBounds().left, made.time->GetBounds().top,
                         IntProperty(*this, "Time View Width", 0), IntProperty(*this, "Time View Height", 0));
    made.time->Show();
    made.tools = new ToolsView(frame, this, controller);
    auto* global = new GlobalView(frame, this, controller, &popups_);
    made.global = global;
    ConnectPanel(global->HiddenCornerSignal.connect([this] { FifthNotice(); }));
    made.piano = new PianoView(frame, this, controller);
    made.keyboardButton = new VeskDrawerButton(frame, this, String("Keyboard Drawer Button"),
                                               VeskDrawerButton::Style::KEYBOARD);
    ConnectPanel(made.keyboardButton->Clicked.connect([this] { OnKeyboardDrawerClicked(); }));
    made.mod = new ModView(frame, this, String("Modulation View"));
    made.modButton = new VeskDrawerButton(frame, this, String("Mod Drawer Button"), VeskDrawerButton::Style::MOD);
    ConnectPanel(made.modButton->Clicked.connect([this] { OnModDrawerClicked(); }));
    made.bottomEdge = new VeskDrawerGap(frame, this, String("Mod Drawer Bottom"), 2);
    made.bottomTabGap = new VeskDrawerGap(frame, this, String("Mod Drawer Gap"), 3);
    made.mixer = new MixerView(frame, this, controller, &popups_);
    made.mixer->Hide();
    AttachPanels(made);

    // Comes after the last AttachPanels call because it writes a pointer directly into `panels_`,
    // which `made` does not hold.
    BuildPopups();

    resizeGrip_ = new VeskResizeButton(frame, nullptr, String("Vesk Resize Button"));
    // The grip is created either way, so later code can rely on the pointer; without a plugin, or
    // with one that cannot resize its editor, it stays hidden.
    Plugin* plugin = controller->GetPlugin();
    if (plugin != nullptr && plugin->CanResizeEditor())
        resizeGrip_->Show();
    else
        resizeGrip_->Hide();
    // The grip reports the pointer in its own coordinates; the size changes by how far it moved
    // from where it was pressed, so a press off the grip's corner does not jump the size.
    ConnectPanel(resizeGrip_->Dragged.connect([this](int x, int y) {
        // Pressed at (5, 5) and dragged to (12, 9), the grip asks for a change of (7, 4).
        const Point press = resizeGrip_->GetPressPoint();
        ResizeRequested(Point {x - press.x, y - press.y});
    }));

    BuildEffectPopups();
    for (uint32_t pool = 0; pool < 4; ++pool) {
        made.samplePanel->RefreshPanel(pool);
        made.mixer->RefreshSamplePanel(pool);
    }

    auto* close = new PixmapButton(frame, this, String("MIDI Map Close Button"));
    close->SetImages(GetImageResource(String(kMIDIMapClose)), GetImageResource(String(kMIDIMapClosePressed)));
    close->SetLayoutMode(kLayoutHidden);
    // The global controller is looked up on each click, not when connecting, so a click while
    // there is none does nothing.
    ConnectPanel(close->Clicked.connect([controller] {
        if (const auto global = controller->GetGlobalController())
            global->SetMIDILearnEnabled(false);
    }));
    close->Hide();
    // Stored directly because AttachPanels has already run; RestackPanels below needs it there to
    // raise the button.
    panels_.midiLearnClose = close;

    if (const auto presets = controller->GetPresetController())
        ConnectPanel(presets->PresetChanged.connect([this] { ApplyLayout(); }));

    // Each finished picture reaches the product spectrogram, which composes the selection over it.
    for (PoolView* pool : panels_.pools)
        if (pool != nullptr && pool->GetSpectrogramDisplay() != nullptr)
            pool->GetSpectrogramDisplay()->SetCompletionSignal(true);

    BuildFloatingWindows();

    // Without a host window no file drops are connected, but the drag type below is still
    // accepted.
    if (Native::HostWindow* host = frame->GetHostWindow()) {
        host->AcceptFileDrops();
        ConnectPanel(host->filesDropped.connect(
            [this](const std::vector<String>& paths, const Point& at) { OnFilesDropped(paths, at); }));
    }
    SetAcceptedDragTypes({String("FilePaths")});

    // Stacking waits until the child windows exist, since a window's place otherwise follows its
    // order of creation.
    RestackPanels();
    RestorePanelState();

    RefreshStyleColors();
    // The flag stays set while the stored panel visibility is applied and is cleared before the
    // updates below, which therefore run as they would in normal use.
    building_ = false;
    UpdateAllPoolsMode();
    // The docking stored with the settings opens the floating windows it names.
    UpdateMixerDocking();
    UpdatePresetBrowserDocking();
    UpdateModViewDocking();
    UpdateMacroWindow();
    UpdatePoolViewVisibility();
    // Called once by hand for the tool already selected; the connection to ToolChanged further
    // down covers later changes.
    OnToolChanged();
    UpdateTimeViewVisibility();

    if (element)
        element->StartMonitors();
    OnDockedPanelShown();
    if (const auto selection = controller->GetSelectionController())
        ConnectPanel(selection->ToolChanged.connect([this] { OnToolChanged(); }));
    // A pool that gains or loses its sample shows or hides the time view.
    const auto timeView = [this] { UpdateTimeViewVisibility(); };
    // Five synth controllers are watched: this one, requested with false, and one for each of the
    // four pools, requested with true. A controller that is absent is skipped.
    if (const auto synth = controller->GetSynthController(0, false))
        ConnectPanel(synth->SampleChanged.connect(timeView));
    for (uint32_t pool = 0; pool < 4; ++pool) {
        if (const auto synth = controller->GetSynthController(pool, true))
            ConnectPanel(synth->SampleChanged.connect(timeView));
        if (const auto poolController = controller->GetPoolController(pool))
            ConnectPanel(poolController->ClipChanged.connect(timeView));
    }
    ConnectPanel(controller->PoolSamplesMissing.connect([this] { ShowMissingSamplesPopup(); }));
    ConnectPanel(controller->PoolSamplesComplete.connect([this] { CloseMissingSamplesPopup(); }));
    ConnectPanel(controller->WavetablesMissing.connect([this] { ShowWavetableLoadError(); }));

    UpdateTabOrder();
    StartUpdateCheckIfDue();
    // Overrides the place RestackPanels gave this view: it moves from above the pools to the very
    // bottom.
    made.allPools->SendToBack(nullptr);

    startTimer_ = frame->StartTimer(this, 0, false);
    OnMIDILearnModeChanged();
    // Comes after the sliders and panels have been restored, so the initial state is pushed once
    // that setup is done.
    if (const auto undo = controller->GetUndoRedoController())
        undo->PushInitialState();
}

// Creates the opacity, brush and eraser sliders and sets each from its stored position. It runs
// after the first AttachPanels call, as the change handlers act on the pools, and leaves the new
// pointers in `panels_` for BuildPanels to copy back.
void VeskView::BuildSliders()
{
    Frame* frame = GetFrame();
    Util::ConfigFile* settings = controller_->GetSettings();
    // The fallback serves both a controller without settings and a key that was never stored.
    const auto stored = [settings](const char* key, int fallback) {
        return settings != nullptr ? settings->GetInt(String(key), fallback) : fallback;
    };

    auto* opacity = new VeskSlider(frame, this, String("Opacity Slider"), 0, false, std::nullopt, std::nullopt, false,
                                   false);
    opacity->SetToolTip(String("Blend between Waveform and Spectrogram displays"));
    opacity->SetSnapMode(1);
    opacity->resetMode = 2;
    opacity->stepJumpsToEnds = true;
    const Rect bounds = opacity->GetBounds();
    // Only the width is replaced; position and height stay as the slider was created.
    opacity->SetBounds(bounds.left, bounds.top, IntProperty(*this, "Gutter Slider Width", 108), bounds.Height());
    ConnectPanel(opacity->PositionChanged.connect([this](int position) { OnOpacityPositionChanged(position); }));
    auto* spectrogram = new Bitmap(frame, this, String("Spectrogram Icon"), String(kSpectrogramIcon), Point {0, 0},
                                   kLayoutNameOnly);
    auto* waveform = new Bitmap(frame, this, String("Waveform Icon"), String(kWaveformIcon), Point {0, 0},
                                kLayoutNameOnly);
    opacity->AttachEndWindows(waveform, spectrogram, Point {-3, 1}, Point {1, 1});
    waveformIcon_ = waveform;
    spectrogramIcon_ = spectrogram;
    // With nothing stored the slider starts at its maximum. The clamped value is never negative,
    // so the cast to unsigned cannot wrap.
    opacity->SetPosition(
        unsigned(ClampedPosition(stored("EditorPanelOpacityPosition", opacity->GetMaximum()), opacity->GetMaximum())));
    panels_.opacitySlider = opacity;
    // Run directly so the restored position is applied whether or not SetPosition emitted a
    // change.
    OnOpacityPositionChanged(opacity->GetPosition());

    // Builds one upright size slider; brush and eraser differ only in name, tab order flag, tip,
    // settings key and handler. The caller must store the result, since nothing is written to
    // `panels_` here.
    const auto sizeSlider = [&](const char* name, bool tabFirst, const char* tip, const char* key,
                                void (VeskView::*handler)(int)) {
        auto* slider = new VeskSlider(frame, this, String(name), 1, tabFirst, std::nullopt, std::nullopt, false, true);
        slider->SetToolTip(String(tip));
        slider->SetSnapMode(1);
        slider->resetMode = 2;
        slider->stepJumpsToEnds = true;
        const Rect r = slider->GetBounds();
        slider->SetBounds(r.left, r.top, r.Width(), kToolSliderHeight);
        // The member pointer is captured by value because the connection outlives this call, while
        // the parameter does not.
        ConnectPanel(slider->PositionChanged.connect([this, handler](int position) { (this->*handler)(position); }));
        const int maximum = slider->GetMaximum();
        // The fallback is worked out from the slider's own maximum, so the default tool size holds
        // whatever number of steps the slider has.
        slider->SetPosition(
            unsigned(ClampedPosition(stored(key, PositionOfToolSize(kDefaultToolSize, maximum)), maximum)));
        return slider;
    };
    panels_.brushSlider = sizeSlider("Brush Size Slider", false, "Set brush size", "EditorPanelBrushSizePosition",
                                     &VeskView::OnBrushSliderChanged);
    panels_.eraserSlider = sizeSlider("Eraser Size Slider", true, "Set eraser size", "EditorPanelEraserSizePosition",
                                      &VeskView::OnEraserSliderChanged);
    // These calls wait until both pointers are in `panels_`, so that either handler finds the two
    // sliders in place.
    OnBrushSliderChanged(panels_.brushSlider->GetPosition());
    OnEraserSliderChanged(panels_.eraserSlider->GetPosition());
}

// Creates the popups and links two kinds of signal: help requests go to OpenHelpResource, and
// popup opening and closing is passed on to the picker. The picker must already be in `panels_`
// for its switch to be updated.
void VeskView::BuildPopups()
{
    Frame* frame = GetFrame();
    VeskController* controller = controller_;
    options_ = new OptionsView(frame, this, String("Options View"), this, controller);
    liteMixer_ = new LiteMixerPopup(frame, this, String("Lite Mixer Popup"), controller);
    help_ = new HelpPopup(frame, this, String("Help Popup"), controller);
    about_ = new AboutPopup(frame, this, String("About Popup"), controller);
    missingSamples_ = new MissingSamplesPopup(frame, this, String("Missing Samples Popup"), controller);
    additionalSounds_ = new AdditionalSoundsPopup(frame, this, String("Additional Sounds Popup"), controller);
    factoryContent_ = new FactoryContentPopup(frame, this, String("Factory Content Popup"), controller);
    tutorial_ = new SimpleTutorialPopup(frame, this, String("Simple Tutorial Popup"), controller);
    panels_.stretchNotice = new VennicRTPopup(frame, this, String("Vennic RT Popup"), controller);
    ConnectPanel(help_->HelpResourceRequested.connect([this](uint32_t action) { OpenHelpResource(action); }));
    // However the compact mixer opens or closes, the picker's switch shows it.
    const auto liteMixerShown = [this](int index, bool shown) {
        // The signals report every popup by index, so the others are filtered out. The picker is
        // tested at the time of the signal, not when connecting.
        if (index == int(GenPickerView::kLiteMixerPopup) && panels_.genPicker != nullptr)
            panels_.genPicker->ShowLiteMixerOpen(shown);
    };
    ConnectPanel(popups_.PopupShown.connect([liteMixerShown](int index) { liteMixerShown(index, true); }));
    ConnectPanel(popups_.PopupClosed.connect([liteMixerShown](int index) { liteMixerShown(index, false); }));
}

// Puts the windows in a fixed order whatever order they were created in. Entries may be null and
// are skipped, so it also works with a partly filled set.
void VeskView::RestackPanels()
{
    const Panels& p = panels_;
    // Bottom first; what is not named keeps its order of creation above these and below the last four.
    std::vector<Window*> bottom = {
        p.pools[3],     p.pools[2],       p.pools[1],     p.pools[0],  p.modButton,   p.keyboardButton, p.masterButton,
        p.sampleButton, p.samplePanel,    p.masterPanel,  p.rightEdge, p.rightTabGap, p.separator,      p.opacitySlider,
        waveformIcon_,  spectrogramIcon_, p.allPools,     p.tools,     p.global,      p.genPicker,      p.mod,
        p.piano,        p.bottomEdge,     p.bottomTabGap, p.mixer};
    // Walks the list backwards because each window sent to the back goes below those sent before
    // it. The mixer goes first and pool 3 last, which leaves pool 3 lowest; a forward walk would
    // turn the order upside down.
    for (auto it = bottom.rbegin(); it != bottom.rend(); ++it)
        if (*it != nullptr)
            (*it)->SendToBack(nullptr);
    // Here the order runs forwards: each window is raised above the one before, so the eraser
    // slider ends on top.
    for (Window* top : {p.midiLearnClose, static_cast<Window*>(p.time), static_cast<Window*>(p.brushSlider),
                        static_cast<Window*>(p.eraserSlider)})
        if (top != nullptr)
            top->BringToFront(nullptr);
}

// Opens the four drawers whose stored flag is not 0; the numbers are their positions in PanelBits.
// A missing flag, or no settings at all, counts as 1, so a first start shows all four.
void VeskView::RestorePanelState()
{
    Util::ConfigFile* settings = controller_->GetSettings();
    const std::pair<const char*, size_t> flags[] = {
        {"PianoViewVisible", 5}, {"ModViewVisible", 6}, {"SampleViewVisible", 3}, {"MasterViewVisible", 4}};
    // A flag of 0 causes no call at all: with "ModViewVisible" at 0, panel 6 is left as it is
    // while the others open. Hidden drawers thus depend on starting out hidden.
    for (const auto& [key, panel] : flags)
        if (settings == nullptr || settings->GetUInt(String(key), 1) != 0)
            SetPanelVisible(panel, true, false);
}

} // namespace UI
