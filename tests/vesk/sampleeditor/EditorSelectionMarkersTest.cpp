/*
 * Checks the markers an overlay computes and paints for one pool: cross-fade zones, loop lines,
 * the start line and play-heads. A test writes the pool's settings straight into the element, has
 * the overlay refresh, then compares the computed rectangles and columns or paints the overlay and
 * looks at single pixels. Set and Offset end with RefreshMarkers and View with OnScaleChanged;
 * code that changes a parameter itself must call the refresh too. Play-heads come from their own
 * display and are taken over by UpdatePlayheads.
 */
#include "vesk/sampleeditor/EditorSelectionOverlay.h"

#include "vesk/plugin/controllers/ControllerFixture.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "vesk/display/AmpScale.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/ui/VeskPalette.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "dsp/selection/Region.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"

#include <algorithm>
#include <memory>

namespace {

using Range = value_range<unsigned long long>;
constexpr int kWidth = 1000;
constexpr int kHeight = 60;
// What a painted pixel holds where the overlay drew nothing.
constexpr uint32_t kBlack = 0xFF000000u;

// The markers of pool 0's overlay: a 1000-frame sample seen whole over 1000 columns (column x
// shows frame x), the loop on from 100 to 600 unless a case says otherwise.
class MarkersTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
        clip = SampleTest::MakeClip(folder, {std::vector<float>(1000, 0.25f)}, 44100, "pool.wav");
        ASSERT_NE(clip, nullptr);
        Element().SetPoolClip(0, clip);
        // The pool gets both the clip and a sample made from it, with the clip set first.
        Element().SetPoolSample(0, Element().MakePoolSample(0, clip, nullptr));
        time.SetLength(1000);
        time.SetPixelWidth(kWidth);
        time.SetVisibleRange({0, 999});
        overlay = std::make_unique<UI::EditorSelectionOverlay>(&frame, nullptr, "Overlay", &Controller(), &time, &freq,
                                                               &amp, 0);
        overlay->SetBounds(0, 0, kWidth, kHeight);
        overlay->AttachSample(clip);
        Set(0, 100, 600, 0.0f, nullptr);
    }
    // Mode, loop, cross-fade length and the pool's selection, then the markers.
    void Set(uint32_t mode, uint64_t start, uint64_t end, float xfade, std::shared_ptr<const DSP::Region> selection)
    {
        // The start offset and the loop switch are not among the values set here, so they carry
        // over from one call to the next within a test.
        Element().SetParamValue(1, String("Pool0_Playback_Mode"), mode);
        Element().SetPoolLoopStartFrame(0, start);
        Element().SetPoolLoopEndFrame(0, end);
        Element().SetParamValue(1, String("Pool0_XFade_Length"), xfade);
        // A null selection and an empty region are different inputs: the start line of a reversed
        // pool counts from the clip's end for the first and from its start for the second.
        Element().SetPoolSelection(0, std::move(selection));
        overlay->RefreshMarkers();
    }
    void View(Range range)
    {
        time.SetVisibleRange(range);
        overlay->OnScaleChanged();
    }
    void Offset(float frames)
    {
        Element().SetParamValue(1, String("Pool0_Start_Offset"), frames);
        overlay->RefreshMarkers();
    }
    static std::shared_ptr<const DSP::Region> Selection(double first, double last)
    {
        // Cases vary just the two frame positions; the other bounds stay fixed.
        return std::make_shared<DSP::Region>(first, last, 100.0, 5000.0, 1.0f);
    }
    uint32_t Colour(const char* name) { return canvas.GetPaletteColor(String(name)).value(); }

    HeadlessWindows windows;
    UI::Canvas canvas {"Markers", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    UI::TimeScale time {"Time", 1 << 20, 1};
    UI::FreqScale freq {"Freq", true};
    UI::AmpScale amp {"Amp"};
    FileTestSupport::ScratchFolder folder;
    std::shared_ptr<Velmar::Clip> clip;
    // Declared last and so destroyed before the frame and scales it points to.
    std::unique_ptr<UI::EditorSelectionOverlay> overlay;
};

TEST_F(MarkersTest, CrossfadeZonesByModeLengthAndSelection)
{
    const auto empty = std::make_shared<DSP::Region>();
    const auto inner = Selection(200, 800);
    struct Case {
        const char* name;
        uint32_t mode;
        uint64_t start;
        float xfade;
        std::shared_ptr<const DSP::Region> selection;
        UI::Rect a, b;
        // Whether a zone gets the valid colour. With the selection from 200 to 800, zone A at 50
        // to 100 or 100 to 150 lies wholly before it and is invalid, while 160 to 210 reaches into
        // it and is valid. An empty selection makes no zone invalid.
        bool validA, validB;
    };
    // Zone A belongs to the loop start and zone B to its end. Mode 0 puts the zones before their
    // points (100 - 50 gives 50 to 100), mode 2 after them (100 to 150), and modes 1 and 3 on both
    // sides. A zone that would begin before frame 0 is cut there without shortening the other: a
    // length of 200 gives 0 to 100 and 400 to 600. Lengths round to whole frames, so 0.5 becomes 1
    // and 0.4 becomes 0, which leaves both rectangles empty.
    const Case cases[] = {
        {"forwards", 0, 100, 50.0f, nullptr, {50, 100, 0, kHeight - 1}, {550, 600, 0, kHeight - 1}, true, true},
        {"backwards", 2, 100, 50.0f, nullptr, {100, 150, 0, kHeight - 1}, {600, 650, 0, kHeight - 1}, true, true},
        {"both ways", 1, 100, 50.0f, nullptr, {50, 150, 0, kHeight - 1}, {550, 650, 0, kHeight - 1}, true, true},
        {"reversed both ways",
         3,
         100,
         50.0f,
         nullptr,
         {50, 150, 0, kHeight - 1},
         {550, 650, 0, kHeight - 1},
         true,
         true},
        {"longer than the start",
         0,
         100,
         200.0f,
         nullptr,
         {0, 100, 0, kHeight - 1},
         {400, 600, 0, kHeight - 1},
         true,
         true},
        {"rounded half away", 0, 100, 0.5f, nullptr, {99, 100, 0, kHeight - 1}, {599, 600, 0, kHeight - 1}, true, true},
        {"below half a frame", 0, 100, 0.4f, nullptr, {0, -1, 0, -1}, {0, -1, 0, -1}, true, true},
        {"empty selection", 0, 100, 50.0f, empty, {50, 100, 0, kHeight - 1}, {550, 600, 0, kHeight - 1}, true, true},
        {"start before the selection",
         0,
         100,
         50.0f,
         inner,
         {50, 100, 0, kHeight - 1},
         {550, 600, 0, kHeight - 1},
         false,
         true},
        {"backwards from before it",
         2,
         100,
         50.0f,
         inner,
         {100, 150, 0, kHeight - 1},
         {600, 650, 0, kHeight - 1},
         false,
         true},
        {"backwards reaching into it",
         2,
         160,
         50.0f,
         inner,
         {160, 210, 0, kHeight - 1},
         {600, 650, 0, kHeight - 1},
         true,
         true},
    };
    const uint32_t validLine = Colour("VeskSelectionOverlayXFadeValidLineColor");
    const uint32_t invalidLine = Colour("VeskSelectionOverlayXFadeInvalidLineColor");
    for (const Case& c : cases) {
        Set(c.mode, c.start, 600, c.xfade, c.selection);
        EXPECT_EQ(overlay->GetZoneA().rect, c.a) << c.name;
        EXPECT_EQ(overlay->GetZoneB().rect, c.b) << c.name;
        // The case with empty zones has no line to check a colour on.
        if (!c.a.IsEmpty()) {
            EXPECT_EQ(overlay->GetZoneA().line, c.validA ? validLine : invalidLine) << c.name;
            EXPECT_EQ(overlay->GetZoneB().line, c.validB ? validLine : invalidLine) << c.name;
        }
    }
    // A loop off, or an end not past the start, has no zones.
    Set(0, 600, 600, 50.0f, nullptr);
    EXPECT_TRUE(overlay->GetZoneA().rect.IsEmpty());
}

TEST_F(MarkersTest, ZonesOverThreePixelsAreDrawnAsDiagonalAndFill)
{
    // Puts the start line at column 300 in mode 0, clear of columns 98 and 99 probed below. It
    // takes effect with the refresh inside Set.
    Element().SetParamValue(1, String("Pool0_Start_Offset"), 300.0f);
    Set(0, 100, 600, 3.0f, nullptr); // zone A from 97 to 100: 4 pixels
    Painted four(*overlay);
    EXPECT_NE(four.At(98, kHeight / 2), kBlack);
    Set(0, 100, 600, 2.0f, nullptr); // 98 ... 100: computed, not drawn
    EXPECT_EQ(overlay->GetZoneA().rect, (UI::Rect {98, 100, 0, kHeight - 1}));
    Painted three(*overlay);
    EXPECT_EQ(three.At(99, kHeight / 2), kBlack);

    Set(1, 150, 600, 40.0f, nullptr);
    Painted wide(*overlay);
    wide.Save("markers.png");
    // Zone A (110 ... 190) rises, zone B (560 ... 640) falls: a quarter in, the line is a quarter
    // of the height from the bottom or the top.
    const auto brightest = [&wide](int x) {
        // Compares the lowest byte of each pixel; of equally bright rows the topmost wins.
        int row = 0;
        for (int y = 0; y < kHeight; ++y)
            if ((wide.At(x, y) & 0xFF) > (wide.At(x, row) & 0xFF))
                row = y;
        return row;
    };
    // Column 130 is 20 of 80 columns into zone A, so the rising line is a quarter of 59 rows above
    // the bottom: 59 - 14.75, about 44. Column 580 is as far into zone B, where the falling line
    // is at about 15.
    EXPECT_NEAR(brightest(130), 44, 2);
    EXPECT_NEAR(brightest(580), 15, 2);
}

TEST_F(MarkersTest, LoopLinesAreDashedColumnsInsideTheSelection)
{
    Painted painted(*overlay);
    // Dashes repeat every nine rows, five drawn and four left out, so 18 rows show two full
    // periods.
    for (int y = 0; y < 18; ++y)
        EXPECT_EQ(painted.At(100, y) != kBlack, y % 9 < 5) << "row " << y;
    // Drawn through bands of seven rows (small dirty rectangles), the dashes still count from the top.
    UI::MemoryDrawContext bands("Bands");
    bands.SetSize({overlay->Width(), overlay->Height()});
    bands.SetClipRect({0, overlay->Width() - 1, 0, overlay->Height() - 1});
    // Cleared to opaque black first, to match the background of the painted copy it is compared
    // with.
    bands.DrawRect({0, overlay->Width() - 1, 0, overlay->Height() - 1}, 1, 0xFF000000u, 255);
    for (int top = 0; top < overlay->Height(); top += 7) {
        // Seven rows do not divide the period of nine, so dashes that restarted at each band would
        // show up as a difference. The last band is cut to rows 56 to 59.
        bands.SetClipRect({0, overlay->Width() - 1, top, std::min(top + 6, overlay->Height() - 1)});
        overlay->Draw(bands);
    }
    const auto& surface = *bands.GetSurface();
    // Rows are a stride apart, which need not equal the width, and the alpha is forced to opaque
    // so that just the colours count.
    for (int y = 0; y < overlay->Height(); ++y)
        ASSERT_EQ(surface.Pixels()[y * surface.Stride() + 100] | 0xFF000000u, painted.At(100, y)) << "row " << y;
    EXPECT_EQ(overlay->GetLoopEndLine(), (UI::Rect {600, 600, 0, kHeight - 1}));

    View({200, 699}); // the start scrolled out on the left
    EXPECT_TRUE(overlay->GetLoopStartLine().IsEmpty());
    EXPECT_FALSE(overlay->GetLoopEndLine().IsEmpty());
    View({0, 999});

    Set(0, 500, 600, 0.0f, Selection(0, 500)); // the end clamped onto the start
    EXPECT_TRUE(overlay->GetLoopStartLine().IsEmpty());
    EXPECT_TRUE(overlay->GetLoopEndLine().IsEmpty());
    // Both loop points are clamped to the selection: 100 becomes 300 and 600 becomes 400.
    Set(0, 100, 600, 0.0f, Selection(300, 400));
    EXPECT_EQ(overlay->GetLoopStartLine().left, 300);
    EXPECT_EQ(overlay->GetLoopEndLine().left, 400);

    Element().SetParamValue(1, String("Pool0_Loop_Enabled"), false);
    overlay->RefreshMarkers();
    EXPECT_TRUE(overlay->GetLoopStartLine().IsEmpty());
}

// The idle tick refreshes the markers each time: only a marker that changed asks for a repaint,
// of where it was and where it is now.
TEST_F(MarkersTest, AnIdleRefreshRepaintsOnlyTheMarkersThatChanged)
{
    UI::MemoryDrawContext context("Painted");
    frame.SetFrameRect({0, kWidth - 1, 0, kHeight - 1});
    // The frame paints into memory here, with no real window behind it.
    frame.SetNativeWindow(0, &context);
    frame.SetPaintEnabled(true);
    Set(0, 100, 600, 40.0f, nullptr);
    ASSERT_FALSE(overlay->GetZoneA().rect.IsEmpty());
    // Painting empties the list of dirty rectangles, so whatever appears in it later comes from
    // the refresh under test.
    frame.Paint();
    ASSERT_TRUE(frame.GetDirtyRects().empty());
    overlay->RefreshMarkers();
    EXPECT_TRUE(frame.GetDirtyRects().empty()) << frame.GetDirtyRects().size() << " rectangles to repaint";

    Element().SetParamValue(1, String("Pool0_XFade_Length"), 20.0f);
    overlay->RefreshMarkers();
    const auto covers = [&](int column) {
        return std::any_of(frame.GetDirtyRects().begin(), frame.GetDirtyRects().end(),
                           [&](const UI::Rect& r) { return r.left <= column && column <= r.right; });
    };
    // Halving the length shrinks the zones from 60 to 100 down to 80 to 100, and from 560 to 600
    // down to 580 to 600. Columns 60 and 560 belong to the old zones alone, so they prove that the
    // old places are repainted as well.
    EXPECT_TRUE(covers(60) && covers(100) && covers(560) && covers(600)) << "both zones, where they were and are";
    EXPECT_FALSE(covers(300)) << "nothing between them";
    // The context is local and goes away before the fixture's frame, so it is detached first.
    frame.SetNativeWindow(0, nullptr);
}

TEST_F(MarkersTest, TheStartLineCountsFromTheSelectionOrTheClipsEnd)
{
    struct Case {
        const char* name;
        uint32_t mode;
        float offset;
        std::shared_ptr<const DSP::Region> selection;
        int column;
    };
    // Forwards, the offset is added to the selection's first frame: 300 + 50 is 350. Reversed, it
    // is taken from the selection's end, 700 - 50, or from the clip's end when there is no
    // selection, 1000 - 100.
    const Case cases[] = {
        {"forwards", 0, 250.0f, nullptr, 250},
        {"reversed without a selection: from the end", 2, 100.0f, nullptr, 900},
        {"reversed with an empty selection: from the start", 2, 100.0f, std::make_shared<DSP::Region>(), 100},
        {"forwards in a selection", 0, 50.0f, Selection(300, 700), 350},
        {"reversed in a selection", 3, 50.0f, Selection(300, 700), 650},
    };
    for (const Case& c : cases) {
        Set(c.mode, 100, 600, 0.0f, c.selection);
        // Set has already refreshed with the previous case's offset; this second refresh gives the
        // column that is checked.
        Offset(c.offset);
        // The column is optional, so it must be present before it is dereferenced.
        ASSERT_TRUE(overlay->GetStartColumn()) << c.name;
        EXPECT_NEAR(*overlay->GetStartColumn(), c.column, 1) << c.name;
    }
    Set(0, 100, 600, 0.0f, nullptr);
    Offset(500.0f);
    View({0, 499}); // one frame past the view: the last column
    EXPECT_EQ(overlay->GetStartColumn(), kWidth - 1);
    View({500, 999}); // the view's first frame: column 0
    EXPECT_EQ(overlay->GetStartColumn(), 0);
    Painted painted(*overlay);
    EXPECT_NE(painted.At(0, 0), kBlack);
    EXPECT_EQ(painted.At(0, 5), kBlack) << "the gap";
}

TEST_F(MarkersTest, PlayheadsAreTheVisibleVoicesOfThisPool)
{
    // As the play-head snapshots leave them once due.
    auto& display = Element().GetPlayheadDisplay();
    display.Push(3, 0, {1, 0, 250, true});
    display.Push(31, 0, {1, 0, 700, true});
    display.Push(4, 1, {1, 0, 400, true}); // another pool
    display.Push(5, 0, {1, 0, 0, false});  // a voice without a position
    // Runs after the pushes and before UpdatePlayheads, so the overlay finds snapshots that have
    // fallen due.
    display.Update(2);
    overlay->UpdatePlayheads();
    EXPECT_EQ(overlay->GetPlayheadColumns(), (std::vector<int32_t> {250, 700}));
    EXPECT_NE(Painted(*overlay).At(250, 30), kBlack);

    View({0, 499});
    ASSERT_EQ(overlay->GetPlayheadColumns().size(), 1u) << "the voice at 700 is out of view";
    // With 500 frames over 1000 columns, frame 250 moves to column 500. The view change alone must
    // have recomputed it, as UpdatePlayheads is not called in between.
    EXPECT_NEAR(overlay->GetPlayheadColumns()[0], 500, 1);
    display.ClearSlot(3, 0);
    overlay->UpdatePlayheads();
    // The voice at 700 is still playing but out of view, so clearing the other slot leaves no
    // column.
    EXPECT_TRUE(overlay->GetPlayheadColumns().empty());
}

} // namespace
