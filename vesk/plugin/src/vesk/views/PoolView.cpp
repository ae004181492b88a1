/*
 * Shows one pool's sample as a spectrogram with waveforms and a selection overlay on top, or a
 * placeholder when the pool is empty. RefreshFromPool pulls the clip and the extracted sample from
 * the pool controller; SetClip gives each display its own source, and SetExtractedData lines the
 * second waveform up with the clip. What is visible follows from the clip, the pool's sample, the
 * two ruler switches and the all-pools mode. OnBoundsChanged then stacks the parts from top to
 * bottom, so changes to the rulers or the mode end with a call to it. Mouse presses select the
 * pool or open its menu.
 */
#include "vesk/views/PoolView.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/AudioDisplayEditListSource.h"
#include "vesk/display/AudioDisplayFrame.h"
#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/display/VeskFreqRuler.h"
#include "vesk/display/VeskSpectrogram.h"
#include "vesk/display/VeskTimeRuler.h"
#include "vesk/display/Waveform.h"
#include "vesk/sampleeditor/EditorSelectionLoopControlView.h"
#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/sampleeditor/OverviewAudioDisplayFrame.h"
#include "vesk/synth/Global.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/views/EmptyPoolView.h"
#include "vesk/views/PoolMenu.h"
#include "vesk/widgets/VeskPlacemat.h"

#include "ui/controls/StretchableBits.h"
#include "ui/core/Cursor.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/PropertyTypes.h"

#include "zoriduz/audio/Clip.h"

namespace UI {

namespace {

constexpr int kMinimumSize = 50;
// OnBoundsChanged does nothing until these exist. The constructor adds them after creating the
// child windows, so their presence also means the children are there.
const char* const kRequired[] = {"Channel Selector Offset", "Markerview Bottom Margin", "Freq Ruler Width",
                                 "Time Ruler Height",       "Loop Control Height",      "Overview Waveform Height"};

void SetShown(Window* window, bool shown)
{
    if (window == nullptr)
        return;
    if (shown)
        window->Show();
    else
        window->Hide();
}

// Empty both without a global element and when the value is held as another type: T has to match
// the stored type exactly, with no conversion.
template <typename T> std::optional<T> GlobalValue(VeskController& controller, const char* name)
{
    const std::shared_ptr<DSP::Vesk::Global> global = controller.GetGlobalElement();
    if (!global)
        return std::nullopt;
    const DSP::ElementParamValue value = global->GetParamValue(1, String(name));
    const T* held = std::get_if<T>(&value);
    return held != nullptr ? std::optional<T>(*held) : std::nullopt;
}

// Falls back to the given default when there is no global element or the value isn't a bool.
bool GlobalFlag(VeskController& controller, const char* name, bool otherwise)
{
    const std::shared_ptr<DSP::Vesk::Global> global = controller.GetGlobalElement();
    if (!global)
        return otherwise;
    const DSP::ElementParamValue value = global->GetParamValue(1, String(name));
    const bool* flag = std::get_if<bool>(&value);
    return flag != nullptr ? *flag : otherwise;
}

// Each 8-bit channel halved on its own, rounded down.
uint32_t AverageColour(uint32_t a, uint32_t b)
{
    uint32_t average = 0;
    // Channel by channel, because adding the whole words would carry from one channel into the
    // next. 0xFF and 0x00 average to 0x7F.
    for (int shift = 0; shift < 32; shift += 8)
        average |= (((a >> shift & 0xFFu) + (b >> shift & 0xFFu)) / 2u) << shift;
    return average;
}

// Top, middle and bottom stops for both gradients; every other colour transparent white.
WaveformStyle PaletteStyle(uint32_t top, uint32_t bottom, bool averageCurve)
{
    constexpr uint32_t kNone = 0x00FFFFFFu;
    const uint32_t middle = AverageColour(top, bottom);
    WaveformStyle style;
    style.background = style.zeroLine = style.point = style.topRow = style.spare = style.outline = kNone;
    // Without the averaged curve the line is fully transparent and just the gradients show, as for
    // the overview.
    style.curve = averageCurve ? middle : kNone;
    style.envelopeAbove = style.peakAbove = top;
    style.envelopeZero = style.peakZero = middle;
    style.envelopeBelow = style.peakBelow = bottom;
    return style;
}

// Right and bottom are the last pixels covered, hence the added ones: 1 to 10 is 10 wide.
// OnBoundsChanged counts in these inclusive edges.
void PlaceRect(Window* window, int left, int right, int top, int bottom)
{
    window->SetBounds(left, top, right - left + 1, bottom - top + 1);
}

} // namespace

PoolView::PoolView(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, VeskController* controller,
                   AudioUpdater* updater, uint32_t pool)
    : Window(frame, parent, name), AudioCanvasWindow(canvas), controller_(controller), pool_(pool)
{
    poolController_ = controller_->GetPoolController(pool);
    // Without a stored setting the frequency ruler is on and the time ruler off.
    freqRuler_ = GlobalFlag(*controller_, "FreqRulerVisible", true);
    timeRulerOn_ = GlobalFlag(*controller_, "TimeRulerVisible", false);
    if (poolController_)
        poolController_->SetView(this);
    PoolController& pc = *poolController_;

    // The scales belong to the pool controller and are passed by address. The displays, the
    // overlay and the rulers share them, so one zoom or scroll applies to them together.
    displayFrame_ = new VeskAudioDisplayFrame(canvas, frame, this, String("EditorView Audio Display Frame"),
                                              &pc.GetTimeScale(), &pc.GetAmpScale(), &pc.GetFreqScale(),
                                              &pc.GetMagScale());
    innerPlacemat_ = new VeskPlacemat(frame, this, String("Inner Placemat Spectrogram"),
                                      VeskPlacemat::Style::Spectrogram);
    innerPlacemat_->Hide();
    innerPlacemat_->SendToBack(nullptr);
    spectrogram_ = new VeskSpectrogram(canvas, frame, displayFrame_, String("EditorView Spectrogram %1").ArgUInt(pool),
                                       updater, &pc.GetTimeScale(), &pc.GetFreqScale(), &pc.GetMagScale());
    spectrogram_->SetKeepWhenHidden(true);
    spectrogram_->SetBackground(true);
    spectrogram_->SetColourMap(7);
    // The pool's scales have one lane: every channel is drawn in it.
    spectrogram_->SetSingleLane(true);
    waveform_ = new Waveform(canvas, frame, displayFrame_, String("EditorView Waveform"), 0, updater,
                             &pc.GetTimeScale(), &pc.GetAmpScale());
    extracted_ = new Waveform(canvas, frame, displayFrame_, String("EditorView Extracted Waveform"), 0, updater,
                              &pc.GetTimeScale(), &pc.GetAmpScale());
    // The overview has time and amplitude scales of its own, so it can go on showing the whole
    // clip while the main displays are zoomed.
    overviewTime_ = std::make_unique<TimeScale>(String("Waveform Overview TimeScale"), -1, -1);
    overviewAmp_ = std::make_unique<AmpScale>(String("Waveform Overview AmpScale"));
    overviewAmp_->SetLimits({-1.0f, 1.0f});
    overviewWaveform_ = new Waveform(canvas, frame, this, String("EditorView Waveform Overview"), 0, updater,
                                     overviewTime_.get(), overviewAmp_.get());
    for (Waveform* waveform : {waveform_, extracted_, overviewWaveform_})
        waveform->SetSingleLane(true);
    overviewWaveform_->SetEnabled(false);
    overviewWaveform_->Hide();
    overviewPlacemat_ = new VeskPlacemat(frame, this, String("Waveform Overview Placemat"),
                                         VeskPlacemat::Style::Outline);
    overviewPlacemat_->Hide();
    overviewFrame_ = new OverviewAudioDisplayFrame(frame, canvas, this, String("EditorView Overview Frame"),
                                                   controller_->GetSelectionController().get(), &pc.GetTimeScale(),
                                                   overviewTime_.get(), overviewAmp_.get(), pool);
    overviewFrame_->AddDisplay(overviewWaveform_);
    overviewFrame_->Hide();
    // Called by hand to give the waveforms their first colours; it uses all three, so it can't
    // come any earlier.
    OnPaletteChanged();
    displayFrame_->AddDisplay(spectrogram_);
    displayFrame_->AddDisplay(waveform_);
    displayFrame_->AddDisplay(extracted_);

    overlay_ = new EditorSelectionOverlay(frame, this, String("EditorSelectionOverlay %1").ArgUInt(pool), controller_,
                                          &pc.GetTimeScale(), &pc.GetFreqScale(), &pc.GetAmpScale(), pool);
    // The overlay draws over the displays on the same scales, so it has to follow when their
    // visible range changes.
    connections_.emplace_back(pc.GetTimeScale().rangeChanged.connect([this] { overlay_->OnScaleChanged(); }));
    connections_.emplace_back(pc.GetFreqScale().rangeChanged.connect([this] { overlay_->OnScaleChanged(); }));
    // With a single pool on screen a click has nothing to select.
    connections_.emplace_back(overlay_->Clicked.connect([this] {
        if (allPools_)
            controller_->SelectPool(pool_);
    }));
    connections_.emplace_back(overlay_->StartPositionChanged.connect([this] { ParameterWritten(); }));
    // Passes the mouse handler's stencil straight on to the spectrogram as its selection mask.
    connections_.emplace_back(overlay_->GetMouseHandler().StencilChanged.connect(
        [this](const std::shared_ptr<DIBits>& stencil) { spectrogram_->SetSelectionMask(stencil); }));
    loopView_ = new EditorSelectionLoopControlView(frame, this, String("EditorView Selection Marker View"), controller_,
                                                   poolController_.get(), pool);
    freqRulerWindow_ = new VeskFreqRuler(canvas, frame, this, String("Frequency Ruler"), 1, &pc.GetFreqScale(), 41,
                                         false, false);
    timeRuler_ = new VeskTimeRuler(canvas, frame, this, String("Time Ruler"), &pc.GetTimeScale(), 1);
    // Without a stored mode the ruler stays as it was built.
    if (const std::optional<uint32_t> mode = GlobalValue<uint32_t>(*controller_, "TimeRulerMode"))
        SetTimeRulerMode(*mode);

    // The last child window to be created, which is why OnBoundsChanged tests this pointer: once
    // it is set, the others are too.
    emptyPool_ = new EmptyPoolView(frame, this, String("Empty Pool View"), controller_, pool);
    dropImage_ = std::make_unique<StretchableBits>(String("UI/png/Skin/Backgrounds/emptypool_dragdrop_overlay.png"),
                                                   262, 48, 175, 50);
    allDropImage_ = std::make_unique<StretchableBits>(
        String("UI/png/Skin/Backgrounds/empty_allview_dragdrop_overlay.png"), 3, 10, 3, 10);
    // Emits the placeholder's own signal with this view's visibility, so listeners there also hear
    // when the view around it is shown or hidden.
    visibilityChanged.connect([this](bool visible) { emptyPool_->visibilityChanged(visible); });

    const struct {
        const char* name;
        unsigned value;
    } properties[] = {{"Channel Selector Offset", 0},  {"Freq Ruler Width", 41},         {"Loop Control Height", 10},
                      {"Markerview Bottom Margin", 1}, {"Overview Waveform Height", 38}, {"Time Ruler Height", 19},
                      {"Dropshadow Size Right", 8},    {"Dropshadow Size Bottom", 8},    {"Time Ruler Offset", 7}};
    // Added after the children because a change to any of these runs the layout, which touches
    // nearly all of them.
    for (const auto& p : properties) {
        AddProperty<unsigned>(p.name, PropertyType::kUInt, p.value);
        ConnectChanged(p.name, [this] { OnBoundsChanged(); });
    }
    // There is no clip yet, so this hides both rulers.
    UpdateRulerVisibility();
    // Last: the pool controller may call back into the finished view.
    if (const std::optional<uint32_t> type = GlobalValue<uint32_t>(*controller_, "FreqScaleType"))
        pc.SetFreqScaleType(int32_t(*type));
}

PoolView::~PoolView()
{
    // Takes back the plain pointer given to the controller in the constructor.
    if (poolController_)
        poolController_->SetView(nullptr);
}

Window* PoolView::GetSpectrogram()
{
    return spectrogram_;
}

void PoolView::SetToolDiameter(float diameter)
{
    overlay_->SetBrushDiameter(diameter);
}

bool PoolView::IsEmptyPoolShown() const
{
    return emptyPool_->IsVisible();
}

// Switches the view to a new clip; null goes to ClearClip, and the clip already shown costs
// nothing.
void PoolView::SetClip(std::shared_ptr<Velmar::Clip> clip)
{
    // The first test keeps null out of this shortcut: a null clip on an empty view still reaches
    // ClearClip, which makes sure the placeholder is showing.
    if (clip_ && clip == clip_)
        return;
    if (!clip) {
        ClearClip();
        return;
    }
    clip_ = std::move(clip);
    // The canvas works at the clip's sample rate, and it is set before any source is attached.
    if (clip_->GetSampleRate() != canvas->GetSampleRate())
        canvas->SetSampleRate(clip_->GetSampleRate());
    // One fresh reader for each source: readers keep their own position.
    spectrogram_->ClearSource();
    spectrogramSource_ = std::make_shared<AudioDisplayEditListSource>(String("Captured Data Source"), clip_,
                                                                      clip_->CreateReader(0));
    spectrogram_->SetSource(spectrogramSource_);
    waveform_->SetSource(
        std::make_shared<AudioDisplayEditListSource>(String("Captured Data Source"), clip_, clip_->CreateReader(0)));
    // Every channel of the overview in one band.
    overviewAmp_->laneCount = 1;
    overviewAmp_->SetLimits(poolController_->GetAmpScale().GetLimits());
    // The range is set to the full limits, so the overview shows the whole amplitude whatever the
    // main display is zoomed to.
    overviewAmp_->SetRange(poolController_->GetAmpScale().GetLimits());
    const uint64_t length = spectrogramSource_->GetLength();
    overviewTime_->SetLength(length);
    // The last visible frame is included: 48000 frames give 0 to 47999. The length is unsigned, so
    // for an empty clip subtracting 1 would wrap round to a huge number.
    overviewTime_->SetVisibleRange({0, length > 0 ? length - 1 : 0});
    overviewWaveform_->SetSource(std::make_shared<AudioDisplayEditListSource>(String("Overview Waveform Source"), clip_,
                                                                              clip_->CreateReader(0)));
    overlay_->AttachSample(clip_);
    ShowOverview(!allPools_);
    innerPlacemat_->Show();
    emptyPool_->Hide();
    overlay_->Show();
    UpdateRulerVisibility();
    OnBoundsChanged();
    // A sample that came before its clip was kept without a source, since placing it needs the
    // clip's length. It gets its source now.
    if (extractedData_ && !extractedSource_) {
        const std::shared_ptr<DSP::Vesk::Sample> held = std::move(extractedData_);
        SetExtractedData(held);
    }
}

// Returns the view to its empty state. The extracted sample itself is kept and just its source
// dropped, so the next SetClip builds that source again.
void PoolView::ClearClip()
{
    for (AudioDisplay* display :
         {static_cast<AudioDisplay*>(spectrogram_), static_cast<AudioDisplay*>(waveform_),
          static_cast<AudioDisplay*>(extracted_), static_cast<AudioDisplay*>(overviewWaveform_)})
        display->ClearSource();
    spectrogramSource_.reset();
    extractedSource_.reset();
    overlay_->DetachSample();
    loopView_->Refresh();
    clip_.reset();
    innerPlacemat_->Hide();
    overlay_->Hide();
    ShowOverview(false);
    emptyPool_->Show();
    // Has to come after clip_ is reset, because it decides by that pointer.
    UpdateRulerVisibility();
}

// The three overview windows are switched together, so that none is left on screen alone.
void PoolView::ShowOverview(bool show)
{
    SetShown(overviewPlacemat_, show);
    SetShown(overviewWaveform_, show);
    SetShown(overviewFrame_, show);
}

void PoolView::SetExtractedData(std::shared_ptr<DSP::Vesk::Sample> data)
{
    // The same sample is let through again in one case: there is a clip, but the source hasn't
    // been built yet.
    if (data == extractedData_ && (data == nullptr || extractedSource_ || !clip_))
        return;
    extractedData_ = std::move(data);
    if (!extractedData_) {
        extractedSource_.reset();
        extracted_->ClearSource();
        return;
    }
    // Kept for later: SetClip calls back here once there is a clip to line it up with.
    if (!clip_)
        return;
    const DSP::Vesk::Sample& s = *extractedData_;
    // These pointers lead into the sample's own memory, so they are good only while the sample
    // lives; extractedData_ is handed to the source along with them.
    std::vector<const float*> channels;
    for (uint32_t c = 0; c < s.GetChannelCount(); ++c)
        channels.push_back(s.GetChannel(c));
    // Lined up with the main waveform: placed at its start frame within the clip's edited length.
    extractedSource_ = std::make_shared<AudioDisplayMemorySource>(
        String("Extracted Waveform Source"), s.GetSourceRate(), s.GetChannelCount(), uint32_t(s.GetFrameCount()),
        channels.data(), s.GetStartFrame(), clip_->GetVersionLength(0), extractedData_);
    extracted_->SetSource(extractedSource_);
}

// The clip must come before the sample. The other way round, a new sample would be placed within
// the old clip's length, and SetClip would not place it again because a source already exists.
void PoolView::RefreshFromPool()
{
    if (!poolController_)
        return;
    SetClip(poolController_->GetClip());
    SetExtractedData(poolController_->GetSample());
    RefreshSelectionAndMarkers();
}

// Updates the markers and the loop control from the current state without touching the clip or the
// sources.
void PoolView::RefreshSelectionAndMarkers()
{
    overlay_->RefreshMarkers();
    loopView_->Refresh();
}

// Switches between the full editor for one pool and the reduced form used when the pools are shown
// together, which has no overview, loop control or rulers.
void PoolView::SetAllPoolsMode(bool on)
{
    if (on == allPools_)
        return;
    allPools_ = on;
    ShowOverview(!on);
    SetShown(innerPlacemat_, on);
    SetShown(loopView_, !on);
    emptyPool_->SetAllPoolsMode(on);
    // The wheel and zoom clicks go to the all-pools view's shared ruler.
    overlay_->SetDelegatedWheel(on);
    overlay_->GetMouseHandler().SetDelegatedZoom(on);
    if (poolController_)
        poolController_->SetStacked(on);
    // Has the last word on the overview and the placemat: the calls above go by the mode alone,
    // this one also by whether the pool holds a sample.
    UpdateSampleVisibility();
    // The mode changes the left margin and the top of the displays, so a new layout is needed even
    // at the same size.
    OnBoundsChanged();
}

void PoolView::UpdateSampleVisibility()
{
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    // Asks the element, not clip_; with no element the pool counts as empty.
    const bool hasSample = element && element->GetPoolSample(pool_) != nullptr;
    SetShown(emptyPool_, !hasSample);
    SetShown(innerPlacemat_, hasSample);
    SetShown(overlay_, hasSample);
    ShowOverview(hasSample && !allPools_);
    UpdateRulerVisibility();
}

void PoolView::UpdateRulerVisibility()
{
    // Rulers need a clip and the single-pool mode on top of their own switch. The switches keep
    // their value meanwhile, so the rulers come back with the mode.
    const bool shown = clip_ != nullptr && !allPools_;
    SetShown(freqRulerWindow_, shown && freqRuler_);
    SetShown(timeRuler_, shown && timeRulerOn_);
}

void PoolView::SetFreqRulerVisible(bool visible)
{
    freqRuler_ = visible;
    UpdateRulerVisibility();
    // The ruler takes its width from the displays, so they move when it comes or goes.
    OnBoundsChanged();
}

void PoolView::SetTimeRulerVisible(bool visible)
{
    if (visible == timeRulerOn_)
        return;
    timeRulerOn_ = visible;
    UpdateRulerVisibility();
    OnBoundsChanged();
}

void PoolView::SetTimeRulerMode(unsigned mode)
{
    if (int(mode) != timeRuler_->GetMode())
        timeRuler_->SetMode(int(mode));
}

void PoolView::SetDisplaysFrozen(bool frozen)
{
    for (AudioDisplay* display :
         {static_cast<AudioDisplay*>(spectrogram_), static_cast<AudioDisplay*>(waveform_),
          static_cast<AudioDisplay*>(extracted_), static_cast<AudioDisplay*>(overviewWaveform_)})
        display->SetFrozen(frozen);
}

void PoolView::UpdateFreqScaleHeight()
{
    // The layout runs first because it sets the ruler's height, which the scale takes over in the
    // next line.
    OnBoundsChanged();
    poolController_->GetFreqScale().SetHeight(freqRulerWindow_->Height());
}

void PoolView::RedrawSelection()
{
    if (!clip_)
        return;
    // Each idle tick: the play-heads follow the voices' latest positions.
    overlay_->UpdatePlayheads();
    overlay_->RefreshMarkers();
}

void PoolView::SetDisplayOpacities(uint8_t waveform, uint8_t spectrogram)
{
    waveform_->SetAlpha(waveform);
    extracted_->SetAlpha(waveform);
    spectrogram_->SetAlpha(spectrogram);
    // A display at opacity 0 counts as not visible to the overlay, even if its window is still
    // shown.
    overlay_->SetDisplayVisibility(waveform_->IsVisible() && waveform != 0,
                                   spectrogram_->IsVisible() && spectrogram != 0);
}

void PoolView::SetDropTargetPool(std::optional<uint32_t> pool)
{
    if (pool == dropTarget_)
        return;
    // May name another pool; Draw compares it with pool_. The repaint also clears the mark when
    // the drag moves on.
    dropTarget_ = pool;
    InvalidateAll();
}

void PoolView::OnBoundsChanged()
{
    // Below 50 pixels either way the sizes computed here could turn negative, so the last layout
    // is kept.
    if (Width() < kMinimumSize || Height() < kMinimumSize || emptyPool_ == nullptr)
        return;
    for (const char* name : kRequired)
        if (!GetProperty<unsigned>(name))
            return;
    const auto value = [this](const char* name) { return int(GetProperty<unsigned>(name).ValueOr(0u)); };
    // W and H are the last column and row, one less than the size.
    const int W = Width() - 1, H = Height() - 1;
    const int rulerWidth = value("Freq Ruler Width"), overview = value("Overview Waveform Height");
    const int shadowRight = value("Dropshadow Size Right"), shadowBottom = value("Dropshadow Size Bottom");
    // The left margin and the space for the time ruler are both 0 in all-pools mode, whatever the
    // switches say.
    const int m = freqRuler_ && !allPools_ ? rulerWidth : 0;
    const int t = timeRulerOn_ && !allPools_ ? value("Time Ruler Offset") : 0;

    PlaceRect(overviewPlacemat_, m, W, 1, overview);
    PlaceRect(overviewFrame_, m + 1, W - shadowRight + 1, 0, overview - shadowBottom);
    const int overviewBottom = overviewFrame_->GetBounds().bottom;
    // Reaches one pixel past the displays on both sides: with W = 800, a margin of 41 and a shadow
    // of 8 it covers columns 41 to 794, the displays 42 to 793.
    loopView_->SetBounds(m, overviewBottom, W - m - shadowRight + 3, value("Loop Control Height"));
    const int loopBottom = loopView_->GetBounds().bottom;
    // In all-pools mode the displays start at the top, as the overview and loop control are
    // hidden. With H = 500 the height is 501, so the placemat covers rows 0 to 500.
    const int y0 = allPools_ ? 0 : loopBottom + 2;
    const int h = allPools_ ? H - t + 1 : H - loopBottom - t - 1;
    PlaceRect(innerPlacemat_, m, W, y0, y0 + h - 1);
    // The placemat's lower and right edges include its drop shadow, and the displays have to stop
    // short of it: with a shadow of 8, the rows 0 to 500 above leave 1 to 492 for them.
    const int displayBottom = y0 + h - shadowBottom - 1;
    PlaceRect(displayFrame_, m + 1, W - shadowRight + 1, y0 + 1, displayBottom);
    // The overlay gets exactly the display frame's rectangle, since it turns mouse positions into
    // time and frequency on the same scales.
    PlaceRect(overlay_, m + 1, W - shadowRight + 1, y0 + 1, displayBottom);
    // Covers the same rows as the displays, so its marks line up with the spectrogram.
    freqRulerWindow_->SetBounds(0, y0 + 1, rulerWidth, displayBottom - y0);
    // The width equals the displays': 800 - 8 - 41 + 1 = 752, the columns 42 to 793.
    timeRuler_->SetBounds(m + 1, displayBottom + 2, W - shadowRight - m + 1, value("Time Ruler Height"));
    emptyPool_->Resize({Width(), Height()});
    dropImage_->SetSize(W - 4, H - 6);
    allDropImage_->SetSize(W - 5, H - 6);
}

// A colour missing from the palette becomes 0, which is fully transparent.
void PoolView::OnPaletteChanged()
{
    const auto colour = [this](const char* name) { return GetPaletteColor(String(name)).value_or(0u); };
    const struct {
        Waveform* waveform;
        const char* top;
        const char* bottom;
        bool averageCurve;
    } waveforms[] = {{waveform_, "VeskWaveformMainTopColor", "VeskWaveformMainBottomColor", true},
                     {extracted_, "VeskWaveformExtractedTopColor", "VeskWaveformExtractedBottomColor", true},
                     {overviewWaveform_, "VeskWaveformOverviewTopColor", "VeskWaveformOverviewBottomColor", false}};
    for (const auto& w : waveforms)
        w.waveform->SetStyle(PaletteStyle(colour(w.top), colour(w.bottom), w.averageCurve));
    overviewWaveform_->InvalidateAll();
    highlight_ = GetPaletteColor(String("SelectedPoolHighlightColor")).value_or(0u);
}

// The base class draws first, so the selection outline and the drop highlight end up on top.
void PoolView::Draw(DrawContext& context)
{
    Window::Draw(context);
    const bool empty = emptyPool_->IsVisible();
    // Without a clip the placeholder's bounds are used, as it fills the view then.
    const Rect r = clip_ ? displayFrame_->GetBounds() : emptyPool_->GetBounds();
    if (allPools_ && controller_->GetSelectedPool() == pool_) {
        // The outline runs one pixel outside the displays, while on the placeholder it is pulled
        // in from the right and bottom edges.
        const Rect outline = empty ? Rect {r.left, r.right - 6, r.top, r.bottom - 7}
                                   : Rect {r.left - 1, r.right + 1, r.top - 1, r.bottom + 1};
        // The opacity is the colour's own top byte, so a missing highlight colour draws nothing
        // visible.
        context.DrawRect(outline, 0, highlight_, highlight_ >> 24);
    }
    if (dropTarget_ && *dropTarget_ == pool_) {
        if (empty) {
            const StretchableBits& image = allPools_ ? *allDropImage_ : *dropImage_;
            if (const std::shared_ptr<DIBits>& bits = image.GetImage())
                context.DrawImage(*bits, bits->Bounds(), {0, 0}, GetEffectiveAlpha());
        } else {
            context.DrawRect(r, 0, highlight_, GetEffectiveAlpha());
            // A second rectangle one pixel inside the first makes the drop frame heavier than the
            // selection outline.
            context.DrawRect({r.left + 1, r.right - 1, r.top + 1, r.bottom - 1}, 0, highlight_, GetEffectiveAlpha());
        }
    }
}

bool PoolView::OnMouseDown(const MouseEvent&)
{
    // Selecting by a press makes sense only where several pools are on screen.
    if (allPools_)
        controller_->SelectPool(pool_);
    return false;
}

bool PoolView::OnRightMouseDown(const MouseEvent&)
{
    // The tool's cursor (a span, a brush ring) means nothing over the menu: the arrow shows while it is up.
    SetCursor(Cursor(), false);
    Cursor::ApplyArrow();
    // Taken before the menu opens, so the items shown and the action run afterwards go by the same
    // facts. A null sample leaves the loop point and root note items disabled.
    const PoolMenu::State state = PoolMenu::State::Of(clip_ != nullptr, extractedData_.get());
    PoolMenu::Show(*controller_, pool_, state, GetFrame()->GetNativeWindow(), GetFrame()->GetHostWindow());
    return true;
}

} // namespace UI
