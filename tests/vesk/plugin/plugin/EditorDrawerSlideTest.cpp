// Test labels: editor slow
// A drawer's slide through the entry point, with the frame's animator on as a user has it: the
// pool's displays stand still while the panels move, and compute once, for the size they rest at.

#include "EditorSceneFixture.h"

#include "Canvas/UI/support/PrintRect.h"

#include "vesk/display/AudioDisplay.h"
#include "vesk/display/Waveform.h"
#include "vesk/widgets/VeskDrawerButton.h"

#include "ui/core/Frame.h"
#include "ui/core/WindowAnimator.h"

#include "ui/core/MemoryDrawContext.h"
#include "ui/core/ScreenCapture.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

namespace {

struct Drawer {
    const char* name;
    UI::VeskDrawerButton* UI::VeskView::Panels::*button;
};

// Width: the sample and master drawers; height: the modulation and keyboard drawers.
const Drawer kDrawers[] = {{"sample", &UI::VeskView::Panels::sampleButton},
                           {"master", &UI::VeskView::Panels::masterButton},
                           {"modulation", &UI::VeskView::Panels::modButton},
                           {"keyboard", &UI::VeskView::Panels::keyboardButton}};

struct EditorDrawerSlide : EditorSceneFixture {
    void SetUp() override
    {
        EditorSceneFixture::SetUp();
        BringInScene(PluginHost::Selection {0.0, 2.5, 80.0, 4000.0});
        OpenEditor();
        ASSERT_TRUE(Window()->GetFrame()->GetAnimator().IsEnabled());
        ASSERT_TRUE(PumpUntil([&] { return Settled(); })) << "the pool's pictures never settle at open";
    }

    // The pool's displays that show the sample.
    std::array<UI::AudioDisplay*, 3> Displays()
    {
        return {Pool()->GetSpectrogramDisplay(), Pool()->GetWaveform(), Pool()->GetOverviewWaveform()};
    }
    static const char* NameOf(size_t index)
    {
        static const char* const names[] = {"spectrogram", "waveform", "overview"};
        return names[index];
    }
    bool Settled()
    {
        for (UI::AudioDisplay* display : Displays())
            if (!display->IsPictureSettled() || display->GetFrozen() != 0)
                return false;
        return true;
    }

    UI::VeskDrawerButton& Button(const Drawer& drawer)
    {
        return *(Window()->GetRootView()->GetPanels().*drawer.button);
    }

    // A user's click on the drawer's tab, where the tab is now.
    void ClickTab(const Drawer& drawer)
    {
        // The tab's words, in frame coordinates: the rest of the button's box may lie under a panel.
        const UI::Rect tab = Button(drawer).GetFocusRect();
        const UI::Point centre {tab.left + tab.Width() / 2, tab.top + tab.Height() / 2};
        for (uint32_t type : {6u, 0u, 1u}) {
            KvMouseRecord record {centre.x, centre.y, 0, type, type == 0 ? 1u : 0u, 0, 0};
            EXPECT_EQ(Call(30, 1, slot, &record), kPluginOk);
        }
    }

    // A click on the drawer's tab, then ticks until the slide has ended; the pool's sizes on the
    // way. step: at each step while the panels move.
    std::set<std::pair<int, int>> Slide(const Drawer& drawer, const std::function<void()>& step = {})
    {
        UI::VeskDrawerButton& button = Button(drawer);
        const bool wasOn = button.IsOn();
        ClickTab(drawer);
        std::set<std::pair<int, int>> sizes {{Pool()->Width(), Pool()->Height()}};
        UI::Frame& frame = *Window()->GetFrame();
        // The frame's own tick at each step of this clock, as the host's timer gives it in real
        // time: every step of the slide is taken, however slowly this process runs.
        EXPECT_TRUE(PumpUntil(
            [&] {
                sizes.insert({Pool()->Width(), Pool()->Height()});
                if (frame.GetAnimator().Count() == 0)
                    return true;
                if (step)
                    step();
                return false;
            },
            [&] { frame.Tick(); }))
            << "the slide never ends";
        EXPECT_NE(button.IsOn(), wasOn) << "the click missed the tab";
        EXPECT_TRUE(PumpUntil([&] { return Settled(); })) << "the pool's pictures never settle";
        return sizes;
    }
};

// Every step of a slide used to compute the waveforms again on the UI thread and restart the
// spectrogram's analysis: a step now costs no run at all, and the end one run of each display
// whose size changed, at that size.
TEST_F(EditorDrawerSlide, EachDisplayComputesOnceWhereTheSlideEnds)
{
    size_t between = 0;
    for (const bool closing : {true, false}) {
        for (const Drawer& drawer : kDrawers) {
            SCOPED_TRACE(std::string(drawer.name) + (closing ? " closing" : " opening"));
            ASSERT_EQ(Button(drawer).IsOn(), closing);
            std::array<unsigned, 3> runs {};
            std::array<std::pair<int, int>, 3> sizes {};
            for (size_t i = 0; i < Displays().size(); ++i) {
                runs[i] = Displays()[i]->GetCalculator()->GetRunCount();
                sizes[i] = {Displays()[i]->Width(), Displays()[i]->Height()};
            }
            const auto passed = Slide(drawer);
            ASSERT_GE(passed.size(), 2u) << "the pool kept its size";
            between += passed.size() - 2;
            for (size_t i = 0; i < Displays().size(); ++i) {
                SCOPED_TRACE(NameOf(i));
                const UI::AudioDisplay& display = *Displays()[i];
                const bool resized = sizes[i] != std::pair {display.Width(), display.Height()};
                // A display at no opacity keeps its job sized but computes nothing.
                const bool computes = display.GetCalculator()->IsEnabled();
                EXPECT_EQ(display.GetCalculator()->GetRunCount() - runs[i], resized && computes ? 1u : 0u);
                const std::shared_ptr<UI::DIBits> picture = display.GetPicture();
                ASSERT_NE(picture, nullptr);
                EXPECT_EQ(picture->Width(), display.Width());
                EXPECT_EQ(picture->Height(), display.Height());
            }
        }
    }
    EXPECT_GE(between, 4u) << "the slides took the pool through too few sizes on their way to show anything";
}

// Nothing is lost to the frozen copy: after a slide each display shows the very picture an
// instant change of the drawer computes, and the spectrogram the same selection composite.
TEST_F(EditorDrawerSlide, ASlideEndsOnThePicturesOfAnInstantChange)
{
    UI::WindowAnimator& animator = Window()->GetFrame()->GetAnimator();
    for (const Drawer& drawer : {kDrawers[0], kDrawers[2]}) {
        SCOPED_TRACE(drawer.name);
        const auto pixels = [&] {
            std::vector<std::vector<uint32_t>> all;
            const auto copy = [&](const std::shared_ptr<UI::DIBits>& bits) {
                all.emplace_back();
                if (bits)
                    for (int y = 0; y < bits->Height(); ++y)
                        for (int x = 0; x < bits->Width(); ++x)
                            all.back().push_back(bits->At(x, y));
            };
            for (UI::AudioDisplay* display : Displays())
                copy(display->GetPicture());
            copy(Pool()->GetSpectrogramDisplay()->GetComposite());
            return all;
        };
        animator.SetEnabled(true);
        Slide(drawer);
        const auto slid = pixels();
        ASSERT_FALSE(slid.back().empty()) << "no selection composite to compare";
        animator.SetEnabled(false);
        Slide(drawer);
        Slide(drawer);
        const auto instant = pixels();
        for (size_t i = 0; i < slid.size(); ++i)
            EXPECT_TRUE(slid[i] == instant[i]) << (i < 3 ? NameOf(i) : "composite");
        // Back open for the next drawer.
        animator.SetEnabled(true);
        Slide(drawer);
    }
}

// Records where the pool is when the animator takes its last step, before the slide's end lays
// the editor out again: a value animation of the same length, started on the same clock tick
// after the slide's moves, is stepped after them in every tick.
struct StepWatch : UI::Window {
    StepWatch(UI::Frame* frame, const UI::Window& pool) : Window(frame, nullptr, String("Step Watch")), pool(pool) {}
    void OnAnimationValueChanged() override { last = pool.GetBounds(); }
    const UI::Window& pool;
    UI::Rect last {};
};

// The slide's last step is the rest the layout gives the pool: it does not end with a jump.
TEST_F(EditorDrawerSlide, ThePoolsLastStepIsWhereItRests)
{
    UI::Frame& frame = *Window()->GetFrame();
    for (const bool closing : {true, false}) {
        for (const Drawer& drawer : kDrawers) {
            SCOPED_TRACE(std::string(drawer.name) + (closing ? " closing" : " opening"));
            const UI::Rect before = Pool()->GetBounds();
            StepWatch watch(&frame, *Pool());
            bool started = false;
            Slide(drawer, [&] {
                if (!std::exchange(started, true))
                    frame.GetAnimator().AnimateValue(std::nullopt, &watch, UI::VeskView::kAnimationMs, 0.0f, 1.0f,
                                                     std::nullopt, {}, true);
            });
            ASSERT_TRUE(started) << "the slide took no step";
            const UI::Rect rest = Pool()->GetBounds();
            ASSERT_NE(rest, before);
            EXPECT_EQ(watch.GetAnimationValue(), 1.0f);
            EXPECT_EQ(watch.last, rest) << "the slide ended with a jump";
        }
    }
}

// Clicked again while it slides, a drawer turns back from where its panels got to: nothing jumps
// to the end of the slide it leaves, and the panels come back to where they were.
TEST_F(EditorDrawerSlide, ADrawerTurnedBackMidSlideGoesOnFromWhereItGot)
{
    UI::Frame& frame = *Window()->GetFrame();
    for (const Drawer& drawer : kDrawers) {
        SCOPED_TRACE(drawer.name);
        UI::VeskDrawerButton& button = Button(drawer);
        const bool wasOn = button.IsOn();
        const UI::Rect rest = Pool()->GetBounds(), tabRest = button.GetBounds();
        ClickTab(drawer);
        ASSERT_GT(frame.GetAnimator().Count(), 0u);
        Tick();
        frame.Tick();
        ASSERT_GT(frame.GetAnimator().Count(), 0u) << "the slide ended in one step";
        const UI::Rect mid = Pool()->GetBounds();
        ASSERT_NE(mid, rest);
        ClickTab(drawer);
        EXPECT_EQ(Pool()->GetBounds(), mid) << "the pool jumped at the second click";
        EXPECT_TRUE(PumpUntil([&] { return frame.GetAnimator().Count() == 0; }, [&] { frame.Tick(); }));
        EXPECT_EQ(button.IsOn(), wasOn) << "the second click missed the tab";
        EXPECT_EQ(Pool()->GetBounds(), rest);
        EXPECT_EQ(button.GetBounds(), tabRest);
        EXPECT_TRUE(PumpUntil([&] { return Settled(); })) << "the pool's pictures never settle";
    }
}

double Luminance(uint32_t pixel)
{
    return 0.3 * double(pixel >> 16 & 0xFFu) + 0.59 * double(pixel >> 8 & 0xFFu) + 0.11 * double(pixel & 0xFFu);
}

// The spectrogram while the panels move shows its selection where the frozen picture has it:
// the selected block is lit, the same rows after the selection ends are dimmed.
TEST_F(EditorDrawerSlide, TheSelectionStaysLitThroughASlide)
{
    UI::Frame& frame = *Window()->GetFrame();
    UI::VeskSpectrogram& display = *Spectrogram();
    // The frame as the host's window would get it now, mid-slide.
    const auto paint = [&] {
        const auto native = frame.GetNativeWindow();
        UI::DrawContext* shown = frame.GetDrawContext();
        UI::MemoryDrawContext context(String("Slide Step"));
        const bool wasEnabled = frame.IsPaintEnabled();
        frame.SetNativeWindow(native, &context);
        frame.SetPaintEnabled(true);
        frame.Invalidate(frame.GetFrameRect(), false);
        frame.Paint();
        frame.SetPaintEnabled(wasEnabled);
        frame.SetNativeWindow(native, shown);
        return context.GrabBitmap();
    };
    // Blocks as fractions of the display: the selection runs over the first 2.5 of 3 seconds and
    // from 80 Hz to 4 kHz; the same rows in the last 0.3 seconds lie outside it.
    const auto mean = [&](const UI::DIBits& image, double x0, double x1) {
        const UI::Rect at = display.GetFrameRect();
        const auto rows = display.GetLane(0);
        double sum = 0.0;
        size_t count = 0;
        const int top = rows.first + (rows.last - rows.first) * 45 / 100,
                  bottom = rows.first + (rows.last - rows.first) * 75 / 100;
        for (int y = top; y <= bottom; ++y)
            for (int x = int(x0 * display.Width()); x <= int(x1 * display.Width()); ++x, ++count)
                sum += Luminance(image.At(at.left + x, at.top + y));
        return count > 0 ? sum / double(count) : 0.0;
    };
    int shot = 0;
    // Dimmed to about 84 % of its light, the outside reads about a fifth darker than the inside;
    // undimmed, this sample's two blocks are about as bright. Every step of a slide keeps the
    // picture at rest.
    double atRest = 0.0;
    const auto check = [&](const char* when) {
        const std::shared_ptr<UI::DIBits> image = paint();
        ASSERT_NE(image, nullptr);
        // To look at: VESK_KEEP_SCREENSHOTS names a folder for every picture taken.
        if (const char* keep = std::getenv("VESK_KEEP_SCREENSHOTS"))
            UI::PNG::WritePixels(
                *image, String((std::string(keep) + "/slide-step-" + std::to_string(shot++) + ".png").c_str()), false);
        const double inside = mean(*image, 0.2, 0.7), outside = mean(*image, 0.88, 0.97);
        ASSERT_GT(outside, 0.0);
        const double ratio = inside / outside;
        if (atRest == 0.0) {
            atRest = ratio;
            EXPECT_GT(ratio, 1.1) << when << ": inside " << inside << ", outside " << outside;
        }
        EXPECT_NEAR(ratio, atRest, 0.03) << when << ": inside " << inside << ", outside " << outside;
    };
    check("at rest");
    for (const bool closing : {true, false}) {
        for (const Drawer& drawer : kDrawers) {
            SCOPED_TRACE(std::string(drawer.name) + (closing ? " closing" : " opening"));
            int steps = 0;
            Slide(drawer, [&] {
                ++steps;
                check("during the slide");
            });
            EXPECT_GE(steps, 2);
            check("after the slide");
        }
    }
}

} // namespace
