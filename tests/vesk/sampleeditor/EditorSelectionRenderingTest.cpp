#include "HandlerFixture.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/DIBits.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Tool = UI::EditorSelectionMouseHandlerDelegate::Tool;

struct SelectionRenderingTest : HandlerFixture {
    // Lit pixels of the handler's drawing in a rectangle (inclusive).
    static int LitIn(const std::vector<uint32_t>& pixels, const UI::Rect& r)
    {
        int lit = 0;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                lit += (pixels[size_t(y * kWidth + x)] & 0xFFFFFFu) != 0;
        return lit;
    }
    // Red stencil pixels along a row.
    int StencilRun(int y) const
    {
        const auto& stencil = handler->GetStencil();
        int run = 0;
        for (int x = 0; x < stencil->Width(); ++x)
            run += (stencil->At(x, y) >> 16 & 0xFF) >= 0x80;
        return run;
    }
    // Runs draw-and-tick cycles with every draw taking `seconds`; the phase advance of the last.
    std::vector<float> Steps(double seconds, int cycles)
    {
        double now = 0.0;
        handler->SetClock([&now, seconds] { return now += seconds; });
        std::vector<float> steps;
        for (int i = 0; i < cycles; ++i) {
            PaintAlone(*handler);
            const float before = handler->GetAntsPhase();
            handler->AnimationTick();
            float step = handler->GetAntsPhase() - before;
            steps.push_back(step < 0 ? step + 10.0f : step);
        }
        handler->SetClock([] { return 0.0; });
        return steps;
    }
};

TEST_F(SelectionRenderingTest, AntsRunOnlyAlongVisibleEdges)
{
    const int top = Row(12000), bottom = Row(4000);
    Select(200, 599, 4000, 12000);
    auto pixels = PaintAlone(*handler);
    EXPECT_FALSE(WriteScreenshotPng(pixels, kWidth, kHeight, "selection-ants.png").empty());
    EXPECT_GT(LitIn(pixels, {199, 201, top + 5, bottom - 5}), 10) << "the left edge";
    EXPECT_GT(LitIn(pixels, {300, 400, top - 1, top + 1}), 20) << "the top edge";
    EXPECT_EQ(LitIn(pixels, {300, 400, top + 5, bottom - 5}), 0) << "nothing inside";

    Select(0, 1000, 4000, 12000); // the whole sample: no side edges
    pixels = PaintAlone(*handler);
    EXPECT_EQ(LitIn(pixels, {0, 2, top + 5, bottom - 5}), 0);
    EXPECT_EQ(LitIn(pixels, {kWidth - 3, kWidth - 1, top + 5, bottom - 5}), 0);
    EXPECT_GT(LitIn(pixels, {300, 400, top - 1, top + 1}), 20);

    Select(200, 599, 0, 22050); // the whole band: no top or bottom
    pixels = PaintAlone(*handler);
    EXPECT_EQ(LitIn(pixels, {300, 400, 0, 2}), 0);
    EXPECT_GT(LitIn(pixels, {199, 201, 20, 100}), 10);
}

TEST_F(SelectionRenderingTest, SlowDrawingMovesTheAntsLessOftenInLongerSteps)
{
    Select(200, 599, 4000, 12000);
    const auto fast = Steps(0.004, 5);
    for (float step : fast)
        EXPECT_NEAR(step, 0.3f, 1e-5);
    auto slow = Steps(0.05, 60);
    slow.erase(slow.begin(), slow.end() - 18);
    int moves = 0;
    for (float step : slow)
        if (step != 0.0f) {
            ++moves;
            EXPECT_NEAR(step, 0.9f, 1e-5);
        }
    EXPECT_EQ(moves, 2) << "every ninth tick";
}

TEST_F(SelectionRenderingTest, TheStencilStopsAMinuteAfterTheStartWhileThatColumnIsInView)
{
    const int y = (Row(4000) + Row(12000)) / 2;
    struct Case {
        checked_value<uint32_t> perMinute;
        value_range<unsigned long long> view;
        int run;
    };
    const Case cases[] = {
        {300u, {0, 999}, 299},    // columns 100 ... 400, half covered at both ends
        {{}, {0, 999}, 800},      // no sample rate: no minute, no cut
        {300u, {450, 999}, 1000}, // the minute's column is off view: the view is filled to its right edge
    };
    for (const Case& c : cases) {
        pool.framesPerMinute = c.perMinute;
        pool.time.SetVisibleRange(c.view);
        handler->OnViewChanged();
        Select(100, 899, 4000, 12000);
        ASSERT_TRUE(handler->GetStencil());
        const int run = StencilRun(y);
        if (c.view.first == 0)
            EXPECT_NEAR(run, c.run, 1) << c.perMinute.IsValid();
        else
            EXPECT_NEAR(run, int(double(899 - 450 + 1) / 550.0 * kWidth), 3);
        EXPECT_EQ(StencilRun(Row(16000)), 0) << "above the band";
    }
    pool.ClearSelection();
    EXPECT_FALSE(handler->GetStencil());
}

// The whole selection erased with the button still down: the eraser takes the stencil away at
// once, the brush's subtract (Alt) only when the button comes up.
TEST_F(SelectionRenderingTest, WhileTheButtonIsDownOnlyTheEraserTakesTheStencilAway)
{
    struct Case {
        Tool tool;
        bool alt;
        bool goneWhileHeld;
    };
    for (const Case c : {Case {Tool::Eraser, false, true}, Case {Tool::Brush, true, false}}) {
        Select(300, 302, 10000, 10500);
        ASSERT_TRUE(handler->GetStencil());
        int cleared = 0;
        const boost::signals2::scoped_connection counted = handler->StencilChanged.connect(
            [&](const std::shared_ptr<UI::DIBits>& s) { cleared += s == nullptr; });
        pool.tool = c.tool;
        Keys(false, false, c.alt);
        // Beside the selection (clear of its handles), its whole rectangle inside the stamp.
        const UI::Point at {309, Row(10250)};
        handler->HandleMouseDown(at, UI::MouseFlag::kLeft | held);
        ASSERT_TRUE(pool.selection);
        ASSERT_FALSE(pool.selection->HasPolygons()) << "the stamp erased it all";
        EXPECT_EQ(cleared, c.goneWhileHeld ? 1 : 0);
        EXPECT_EQ(handler->GetStencil() == nullptr, c.goneWhileHeld);
        handler->OnMouseUp(TestMouse::Up(at));
        EXPECT_GE(cleared, 1);
        EXPECT_FALSE(handler->GetStencil());
    }
}

// A rectangle that subtracts shows itself as the dashed stroke while dragged: away from the
// selection nothing else is drawn there. A replacing one is shown by the selection it makes.
TEST_F(SelectionRenderingTest, ASubtractingRectangleIsDrawnAsTheStrokeWhileDragged)
{
    const int top = Row(16000), bottom = Row(14000);
    const UI::Rect topEdge {420, 580, top - 1, top + 1};
    const auto drag = [&] {
        handler->HandleMouseDown({400, top}, UI::MouseFlag::kLeft | held);
        handler->OnMouseMove(TestMouse::Move({500, (top + bottom) / 2}, UI::MouseFlag::kLeft | held));
        handler->OnMouseMove(TestMouse::Move({600, bottom}, UI::MouseFlag::kLeft | held));
    };
    Select(100, 199, 4000, 12000);
    pool.tool = Tool::TimeFreqSelect;
    Keys(false, false, true);
    drag();
    EXPECT_GT(LitIn(PaintAlone(*handler), topEdge), 20);
    EXPECT_EQ(SelectedTime(), (value_range<double> {100, 199})) << "nothing to subtract there";
    handler->OnMouseUp(TestMouse::Up({600, bottom}));
    EXPECT_TRUE(handler->GetDrawnPath().GetPoints().empty());
    EXPECT_EQ(LitIn(PaintAlone(*handler), topEdge), 0) << "the stroke goes with the release";

    Keys(true, true, false);
    drag();
    EXPECT_TRUE(handler->GetDrawnPath().GetPoints().empty());
    EXPECT_GT(LitIn(PaintAlone(*handler), topEdge), 20) << "the new selection's ants";
    handler->OnMouseUp(TestMouse::Up({600, bottom}));
}

// A closed ring of points around (t, f) in samples and Hz, its radius wobbling so that no two
// edges are alike.
Math::PolygonBag::Loop Ring(double t, double f, double dt, double df, int points)
{
    Math::PolygonBag::Loop loop;
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points, r = 1.0 + 0.08 * std::sin(a * 7.0);
        loop.push_back({t + r * dt * std::cos(a), f + r * df * std::sin(a)});
    }
    loop.push_back(loop.front());
    return loop;
}

// A drawing on black over the handler's area through a grid of small clips, as the frame paints
// small dirty rectangles (a playhead, a marker, an edge of the ants).
std::vector<uint32_t> PaintInTiles(int width, int height, int tileWidth, int tileHeight,
                                   const std::function<void(UI::MemoryDrawContext&)>& draw)
{
    UI::MemoryDrawContext context("Tiles");
    context.SetSize({width, height});
    context.SetClipRect({0, width - 1, 0, height - 1});
    context.DrawRect({0, width - 1, 0, height - 1}, 1, 0xFF000000u, 255);
    for (int y = 0; y < height; y += tileHeight)
        for (int x = 0; x < width; x += tileWidth) {
            context.SetClipRect({x, std::min(x + tileWidth, width) - 1, y, std::min(y + tileHeight, height) - 1});
            draw(context);
        }
    const auto& surface = context.GetSurface();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(surface->Pixels()[y * surface->Stride() + x] | 0xFF000000u);
    return pixels;
}

// Pixels whose channels differ by more than a level.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)) > 1) {
                ++count;
                break;
            }
    return count;
}

// The frame repaints what a step of the ants invalidates, as on screen: the ants move on every
// step, and what the step leaves is what a repaint of the whole frame shows (no stale ants). And
// drawn through small clips the ants are those of the whole outline dashed at once: no stretch of
// an edge or a ring is dashed out of step with the rest.
TEST_F(SelectionRenderingTest, TheAntsMoveEveryStepAndSmallClipsDrawThemAsTheWholeOutline)
{
    UI::MemoryDrawContext surface {"Frame Surface"};
    frame.SetPaintEnabled(true);
    frame.SetNativeWindow(UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false), &surface);
    frame.SetFrameRect({0, kWidth - 1, 0, kHeight - 1});
    handler->SetClock([] { return 0.0; }); // drawing costs nothing: a step on every tick
    const uint32_t light = canvas.GetPaletteColor(String("VeskSelectionOverlayMarchingAntsLightColor")).value_or(0);
    const uint32_t dark = canvas.GetPaletteColor(String("VeskSelectionOverlayMarchingAntsDarkColor")).value_or(0);
    ASSERT_NE(light, dark);
    const auto shown = [&] {
        const auto& pixels = *surface.GetSurface();
        std::vector<uint32_t> out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out.push_back(pixels.Pixels()[y * pixels.Stride() + x] | 0xFF000000u);
        return out;
    };
    struct Case {
        const char* name;
        std::function<void()> select;
        bool rectangle;
        bool leftEdge;
    };
    const Case cases[] = {
        {"rectangle", [&] { Select(200, 599, 4000, 12000); }, true, true},
        {"rectangle past the view's left", [&] { Select(-100, 599, 4000, 12000); }, true, false},
        {"ring with a hole",
         [&] {
             Math::PolygonBag bag;
             DSP::Region(Math::PolygonBag({{0, {}}}, {Ring(500, 11000, 380, 9000, 600)}), 20.0f)
                 .GetPolygonBag()
                 .SimplifyAndApplyOperation({Ring(480, 11500, 120, 3000, 90)}, Math::PolygonBag::SetOp::Subtraction,
                                            bag);
             pool.ApplySelection(std::make_shared<DSP::Region>(bag, 20.0f));
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        ASSERT_FALSE(handler->GetOutlines().empty());
        const UI::SelectionOutline& outline = handler->GetOutlines().front();
        ASSERT_EQ(outline.rectangle, c.rectangle);
        if (!c.rectangle) {
            ASSERT_FALSE(outline.holes.empty());
        }
        frame.Paint();
        std::vector<uint32_t> before = shown();
        // The ants lie on the outline: lit along its leftmost columns and topmost rows, dark well
        // inside it.
        const UI::Rect& b = outline.bounds;
        const int middle = (b.top + b.bottom) / 2, centre = (b.left + b.right) / 2;
        if (c.leftEdge)
            EXPECT_GT(LitIn(before, {b.left, b.left + 2, b.top, b.bottom}), 2);
        else
            EXPECT_EQ(LitIn(before, {b.left, b.left + 2, b.top + 3, b.bottom - 3}), 0);
        EXPECT_GT(LitIn(before, {b.left, b.right, b.top, b.top + 2}), 20);
        EXPECT_EQ(LitIn(before, {centre - 60, centre - 40, middle - 3, middle + 3}), 0);
        for (int step = 0; step < 12; ++step) {
            SCOPED_TRACE(step);
            handler->AnimationTick();
            frame.Paint();
            const std::vector<uint32_t> stepped = shown();
            EXPECT_GT(Differing(before, stepped), 20) << "the ants moved";
            frame.Invalidate({0, kWidth - 1, 0, kHeight - 1}, false);
            frame.Paint();
            EXPECT_EQ(Differing(stepped, shown()), 0) << "as the whole frame repainted";
            before = stepped;
            // Each clip beside the whole outline dashed at once through the same clip (where a clip
            // cuts a faint slope the rasteriser rounds a level or two either way). A rectangle's
            // straight edges come out the same through any clip.
            const float phase = handler->GetAntsPhase();
            const auto whole = [&](UI::MemoryDrawContext& context) {
                if (c.rectangle) {
                    handler->Draw(context);
                    return;
                }
                UI::AGGRenderer renderer("Whole", context);
                for (const auto& [colour, start] : {std::pair {light, phase}, std::pair {dark, phase + 5.0f}})
                    renderer.StrokeDashedPaths(outline.xs, outline.ys, outline.holes, 1.0f, outline.bounds, colour,
                                               5.0f, 5.0f, start, 0.7f, false);
            };
            const auto own = [&](UI::MemoryDrawContext& context) { handler->Draw(context); };
            EXPECT_EQ(
                Differing(PaintInTiles(kWidth, kHeight, 37, 23, own),
                          PaintInTiles(kWidth, kHeight, c.rectangle ? kWidth : 37, c.rectangle ? kHeight : 23, whole)),
                0)
                << "through small clips";
            EXPECT_EQ(Differing(PaintInTiles(kWidth, kHeight, 5, kHeight, own),
                                PaintInTiles(kWidth, kHeight, c.rectangle ? kWidth : 5, kHeight, whole)),
                      0)
                << "through columns";
        }
    }
}

} // namespace
