/*
 * Checks the pool view without an X server, by calling its methods and handlers directly and
 * reading back bounds, visibility, colours and painted pixels. A test makes a view for a pool,
 * puts a clip in the element and has the pool's controller refresh, which carries the clip to the
 * view. Selections go through the selection controller in the same way and show up in the overlay
 * and the spectrogram. All the views share one audio canvas and one updater, so a load in one pool
 * can be seen from another.
 */
#include "vesk/views/PoolView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/display/AudioDisplayFrame.h"
#include "vesk/display/AudioUpdater.h"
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
#include "vesk/views/EmptyPoolView.h"
#include "vesk/widgets/VeskPlacemat.h"

#include "Canvas/UI/support/PaintAlone.h"
#include "dsp/selection/Region.h"
#include "ui/core/Canvas.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "ViewFixture.h"

namespace {

class PoolViewTest : public ViewTest::Fixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first; the canvas is prepared after it and before Make builds a
        // view on it.
        Fixture::SetUp();
        UI::PrepareCanvas(canvas);
    }
    // The pool number also indexes the array of four, so it must be 0 to 3. The array only
    // remembers the pointers: nothing here deletes a view, and a second call for the same pool
    // replaces the entry.
    UI::PoolView& Make(uint32_t pool = 0, int width = 600, int height = 300)
    {
        views[pool] = new UI::PoolView(&audioCanvas, &frame, rootView.get(), String("Pool %1").ArgUInt(pool),
                                       &Controller(), &updater, pool);
        views[pool]->SetBounds(0, 0, width, height);
        return *views[pool];
    }
    // A clip in the pool, pushed by its controller as the editor does.
    void Load(uint32_t pool, float rate = 44100.0f)
    {
        // The length stays 44100 frames whatever the rate, so a clip at 48000 Hz lasts a little
        // under a second.
        LoadPool(pool, 44100, rate);
        Controller().GetPoolController(pool)->RefreshFromElement();
    }
    // A tenth of a second with a different level in each channel, taken through the same steps as
    // a mono clip: clip, sample, then the controller's refresh.
    void LoadStereo(uint32_t pool)
    {
        const auto clip = SampleTest::MakeClip(
            folder, {std::vector<float>(4410, 0.25f), std::vector<float>(4410, -0.25f)}, 44100, "stereo.wav");
        Element().SetPoolClip(pool, clip);
        Element().SetPoolSample(pool, Element().MakePoolSample(pool, clip, nullptr));
        Controller().GetPoolController(pool)->RefreshFromElement();
    }
    // Times are sample positions and frequencies are in Hz. The region is handed to the selection
    // controller, so the view learns of it as it would of a drawn one.
    void Select(uint32_t pool, double t0, double t1, double f0, double f1)
    {
        Controller().GetSelectionController()->SetRegion(std::make_shared<DSP::Region>(t0, t1, f0, f1, 20.0f), pool);
    }
    static UI::Rect Bounds(const UI::Window* window) { return window->GetBounds(); }

    // Shared by every view a test makes, which is why a clip's rate set through one pool holds for
    // the others too.
    UI::AudioCanvas audioCanvas {44100.0f};
    UI::AudioUpdater updater;
    UI::PoolView* views[4] {};
};

TEST_F(PoolViewTest, AClipAtAnotherRateSetsTheCanvasForEveryPoolAndReplacesTheEmptyPoolView)
{
    UI::PoolView& first = Make(0);
    UI::PoolView& second = Make(1);
    EXPECT_TRUE(first.IsEmptyPoolShown());
    EXPECT_FALSE(first.GetFreqRuler()->IsVisible());
    Load(0, 44100.0f);
    EXPECT_EQ(audioCanvas.GetSampleRate(), 44100.0f);
    EXPECT_FALSE(first.IsEmptyPoolShown());
    EXPECT_TRUE(first.GetOverlay()->IsVisible());
    EXPECT_TRUE(first.GetOverviewFrame()->IsVisible());
    EXPECT_TRUE(first.GetFreqRuler()->IsVisible());
    EXPECT_EQ(first.GetOverviewTimeScale().GetLength(), 44100u);
    // The second pool's clip changes the rate on the shared canvas, although pool 0 still holds
    // one at 44100 Hz.
    Load(1, 48000.0f);
    EXPECT_EQ(audioCanvas.GetSampleRate(), 48000.0f);
    EXPECT_EQ(second.GetAudioCanvas(), first.GetAudioCanvas());

    // Clearing, twice, leaves the view empty.
    for (int i = 0; i < 2; ++i) {
        // The second pass clears a view that has no clip, which must change nothing.
        first.SetClip(nullptr);
        EXPECT_TRUE(first.IsEmptyPoolShown());
        EXPECT_FALSE(first.GetOverlay()->IsVisible());
        EXPECT_FALSE(first.GetOverviewFrame()->IsVisible());
        EXPECT_FALSE(first.GetFreqRuler()->IsVisible());
    }
}

TEST_F(PoolViewTest, TheDisplayAreaMakesRoomForTheRulersOutsideAllPoolsModeOnly)
{
    UI::PoolView& v = Make(0, 600, 300);
    Load(0);
    struct Case {
        bool allPools, freqRuler, timeRuler;
        int left, top, bottom;
    };
    // Overview frame bottom 38 - 8 = 30, loop strip 30..39, main area from 41, 300 - 1 - 39 - t - 1 rows.
    const Case cases[] = {{false, true, false, 42, 42, 41 + 259 - 8 - 1},
                          {false, false, false, 1, 42, 41 + 259 - 8 - 1},
                          {false, true, true, 42, 42, 41 + 252 - 8 - 1},
                          {true, true, true, 1, 1, 0 + 300 - 8 - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allPools << c.freqRuler << c.timeRuler);
        // The same view goes through all the rows, so each row sets all three switches and depends
        // on nothing left by the one before.
        v.SetAllPoolsMode(c.allPools);
        v.SetFreqRulerVisible(c.freqRuler);
        v.SetTimeRulerVisible(c.timeRuler);
        const UI::Rect display = Bounds(v.GetDisplayFrame());
        EXPECT_EQ(display.left, c.left);
        EXPECT_EQ(display.top, c.top);
        EXPECT_EQ(display.bottom, c.bottom);
        // The overlay has to cover the display exactly, since outlines and pointer positions are
        // measured in its pixels.
        EXPECT_EQ(Bounds(v.GetOverlay()), display);
        EXPECT_EQ(v.GetOverviewFrame()->IsVisible(), !c.allPools);
        EXPECT_EQ(v.GetLoopView()->IsVisible(), !c.allPools);
        EXPECT_EQ(v.GetFreqRuler()->IsVisible(), !c.allPools && c.freqRuler);
        EXPECT_EQ(v.GetTimeRuler()->IsVisible(), !c.allPools && c.timeRuler);
        EXPECT_TRUE(v.GetInnerPlacemat()->IsVisible());
    }
    // Below 50 pixels the layout stays as it was.
    const UI::Rect before = Bounds(v.GetDisplayFrame());
    // One pixel under the limit. The old bounds must survive, not be worked out again from a width
    // too small for them.
    v.SetBounds(0, 0, 49, 300);
    EXPECT_EQ(Bounds(v.GetDisplayFrame()), before);
}

TEST_F(PoolViewTest, ADropOverAnEmptyPoolDrawsTheDropImageAndOverALoadedPoolTwoOutlines)
{
    UI::PoolView& empty = Make(0, 400, 300);
    UI::PoolView& loaded = Make(1, 400, 300);
    Load(1);
    const uint32_t highlight = 0xFFD8D8D8u;
    // Taken from the loaded view and used for both, which have the same size.
    const UI::Rect r = Bounds(loaded.GetDisplayFrame());
    // Painted before the drop target is set, so that the highlight at the inner outline can be put
    // down to the drop.
    const Painted before(loaded);
    loaded.SetDropTargetPool(1u);
    const Painted outlined(loaded);
    outlined.Save("pool-view-drop-outlines.png");
    EXPECT_NE(before.At(r.left + 1, r.top + 1), highlight);
    EXPECT_EQ(outlined.At(r.left, r.top), highlight);
    // The outlines lie directly inside one another: offsets 0 and 1 from the corner are
    // highlighted, offset 2 is picture again.
    EXPECT_EQ(outlined.At(r.left + 1, r.top + 1), highlight);
    EXPECT_NE(outlined.At(r.left + 2, r.top + 2), highlight);

    const Painted plain(empty);
    empty.SetDropTargetPool(0u);
    const Painted dropped(empty);
    dropped.Save("empty-pool-view-drop.png");
    EXPECT_NE(plain.pixels, dropped.pixels);
    EXPECT_NE(dropped.At(r.left, r.top), highlight); // no outline over an empty pool
    // Another pool's drop target draws nothing here.
    empty.SetDropTargetPool(3u);
    // The whole picture is compared, so this also shows that the drop image drawn for pool 0 has
    // gone.
    EXPECT_EQ(Painted(empty).pixels, plain.pixels);
}

TEST_F(PoolViewTest, InAllPoolsModeAClickSelectsThePoolAndTheSelectedPoolIsOutlined)
{
    UI::PoolView& v = Make(2, 400, 200);
    Load(2);
    // Outside all-pools mode the click is not taken, and the selected pool stays at 0. The view is
    // for pool 2, so a change would show.
    EXPECT_FALSE(v.OnMouseDown(TestMouse::Down({10, 10})));
    EXPECT_EQ(Controller().GetSelectedPool(), 0u);
    v.SetAllPoolsMode(true);
    v.OnMouseDown(TestMouse::Down({10, 10}));
    EXPECT_EQ(Controller().GetSelectedPool(), 2u);
    const UI::Rect r = Bounds(v.GetDisplayFrame());
    const Painted painted(v);
    painted.Save("pool-view-all-pools-selected.png");
    // The selection outline lies one pixel outside the display, in the margin the layout leaves
    // there, and so covers none of the picture.
    EXPECT_EQ(painted.At(r.left - 1, r.top - 1), 0xFFD8D8D8u);
}

TEST_F(PoolViewTest, EachWaveformTakesAThreeStopGradientFromItsPalettePair)
{
    UI::PoolView& v = Make(0);
    // Averaged channel by channel, rounded down: no carry from one channel into the next.
    canvas.SetPaletteColor(String("VeskWaveformMainTopColor"), 0xFF0101FFu);
    canvas.SetPaletteColor(String("VeskWaveformMainBottomColor"), 0x80000200u);
    canvas.SetPaletteColor(String("VeskWaveformOverviewTopColor"), 0xFF204060u);
    canvas.SetPaletteColor(String("VeskWaveformOverviewBottomColor"), 0xFF000000u);
    // The colours were changed after the view was made, so it is told to take them up.
    v.OnPaletteChanged();
    struct Case {
        const UI::Waveform* waveform;
        uint32_t top, middle, bottom, curve;
    };
    // The extracted waveform has one colour at all three stops. The overview's curve does not
    // follow its middle stop as the main waveform's does.
    const Case cases[] = {
        {v.GetWaveform(), 0xFF0101FFu, 0xBF00017Fu, 0x80000200u, 0xBF00017Fu},
        {v.GetExtractedWaveform(), 0xFFDFBF6Du, 0xFFDFBF6Du, 0xFFDFBF6Du, 0xFFDFBF6Du},
        {v.GetOverviewWaveform(), 0xFF204060u, 0xFF102030u, 0xFF000000u, 0x00FFFFFFu},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.waveform, nullptr);
        SCOPED_TRACE(c.waveform->GetName().CStr());
        const UI::WaveformSettings& s = c.waveform->GetSettings();
        EXPECT_EQ(s.envelopeAboveColour, c.top);
        EXPECT_EQ(s.peakAboveColour, c.top);
        EXPECT_EQ(s.envelopeZeroColour, c.middle);
        EXPECT_EQ(s.peakZeroColour, c.middle);
        EXPECT_EQ(s.envelopeBelowColour, c.bottom);
        EXPECT_EQ(s.peakBelowColour, c.bottom);
        EXPECT_EQ(s.curveColour, c.curve);
        for (uint32_t other :
             {s.backgroundColour, s.zeroLineColour, s.pointColour, s.topRowColour, s.spareColour, s.outlineColour})
            EXPECT_EQ(other, 0x00FFFFFFu);
    }
}

// The pool's scales have one lane, so a stereo clip is drawn in one lane by every display, and
// a zoom moves the overlay's outlines with the displays.
TEST_F(PoolViewTest, AStereoClipIsDrawnInTheOneLaneAndTheOutlinesFollowAZoom)
{
    UI::PoolView& v = Make(0, 600, 300);
    LoadStereo(0);
    // The casts give the three displays one common type, which the braced list needs.
    for (const UI::AudioDisplay* display : {static_cast<const UI::AudioDisplay*>(v.GetSpectrogramDisplay()),
                                            static_cast<const UI::AudioDisplay*>(v.GetWaveform()),
                                            static_cast<const UI::AudioDisplay*>(v.GetOverviewWaveform())}) {
        ASSERT_TRUE(display->GetCalculator()) << display->GetName().CStr();
        EXPECT_TRUE(display->GetCalculator()->IsSingleLane()) << display->GetName().CStr();
        // The display draws into its scale's bands: with none the picture lands nowhere.
        EXPECT_EQ(display->GetLaneCount(), 1) << display->GetName().CStr();
    }
    Select(0, 1000, 1999, 2000, 6000);
    const UI::EditorSelectionMouseHandler& handler = v.GetOverlay()->GetMouseHandler();
    ASSERT_FALSE(handler.GetOutlines().empty());
    // A copy, because the outlines are made anew when the scale changes.
    const UI::Rect before = handler.GetOutlines().front().bounds;
    // Showing 2000 positions in place of the clip's 4410 stretches the picture about 2.2 times, so
    // the outline more than doubles in width. The selection starts at 1000, now the first visible
    // position, so its left edge moves left.
    Controller().GetPoolController(0)->GetTimeScale().SetVisibleRange({1000, 2999});
    ASSERT_FALSE(handler.GetOutlines().empty());
    const UI::Rect after = handler.GetOutlines().front().bounds;
    EXPECT_LT(after.left, before.left);
    EXPECT_GT(after.Width(), 2 * before.Width());
}

// The selection's mask reaches the spectrogram: inside it the picture shows as calculated,
// outside dimmed; with the selection gone the picture shows plain again.
TEST_F(PoolViewTest, TheSelectionsMaskDimsTheSpectrogramOutsideIt)
{
    UI::PoolView& v = Make(0, 600, 300);
    Load(0);
    UI::VeskSpectrogram& spectrogram = *v.GetSpectrogramDisplay();
    ASSERT_EQ(spectrogram.GetBounds().Height(), v.GetOverlay()->Height());
    // One flat colour, handed in directly instead of waiting for a calculated picture, so that any
    // other colour in the composite comes from the mask.
    const auto picture = UI::DIBits::Create(spectrogram.Width(), spectrogram.Height(), 0xFF40C080u, true);
    spectrogram.OnPicture(picture);
    // With no selection there is nothing to dim and no composite is made.
    EXPECT_FALSE(spectrogram.GetComposite());
    Select(0, 11025, 22049, 0.0, 22050.0); // the middle quarter of the second, every frequency
    const auto& composite = spectrogram.GetComposite();
    ASSERT_TRUE(composite);
    const int middle = spectrogram.Height() / 2;
    // Positions 11025 to 22049 cover the width from one quarter to one half. Three eighths is the
    // middle of that stretch, and one eighth is the middle of the unselected stretch before it.
    EXPECT_EQ(composite->At(spectrogram.Width() * 3 / 8, middle), 0xFF40C080u);
    EXPECT_EQ(composite->At(spectrogram.Width() / 8, middle), UI::VeskSpectrogram::DimPixel(0xFF40C080u));
    Controller().GetSelectionController()->ClearSelection(0);
    EXPECT_FALSE(spectrogram.GetComposite());
}

// The start offset the overlay writes is told on by the view; in all-pools mode the wheel
// and zoom clicks are passed on instead of zooming the pool alone.
TEST_F(PoolViewTest, TheViewRetellsParameterWritesAndPassesTheWheelOnInAllPoolsMode)
{
    UI::PoolView& v = Make(0, 600, 300);
    Load(0);
    int written = 0;
    v.ParameterWritten.connect([&] { ++written; });
    Select(0, 1000, 2000, 0.0, 20000.0);
    // The write is made on the overlay but counted on the view, so a count of 1 shows that it was
    // passed on, and only once.
    v.GetOverlay()->SetStartPosition(1500);
    EXPECT_EQ(written, 1);

    int passed = 0;
    v.GetOverlay()->WheelPassed.connect([&](const UI::Point&, int, unsigned) { ++passed; });
    UI::TimeScale& time = Controller().GetPoolController(0)->GetTimeScale();
    // All-pools mode comes first and raises the count to 1. In the second round the view zooms by
    // itself, so the count has to stay at 1.
    for (const bool allPools : {true, false}) {
        v.SetAllPoolsMode(allPools);
        // Read after the mode change, so only the wheel can account for a difference.
        const auto range = time.GetVisibleRange();
        v.GetOverlay()->OnMouseWheel(TestMouse::Wheel({100, 50}, 120));
        EXPECT_EQ(passed, 1) << allPools;
        // The range must be unchanged exactly when the wheel was passed on.
        EXPECT_EQ(time.GetVisibleRange() == range, allPools);
    }
}

} // namespace
