#include "ui/core/WindowAnimator.h"

#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using UI::Rect;

struct Fading : UI::Window {
    using Window::Window;
    void OnAnimationValueChanged() override { values.push_back(GetAnimationValue()); }
    std::vector<float> values;
};

// A frame on a manual clock starting at 1000 ms.
struct Animations : ::testing::Test, TestHive::Private {
    Animations() { At(0); }
    void At(uint32_t ms) { UI::Native::PlatformSupportFactory::Instance().SetTickCount(1000 + ms); }
    void TickAt(uint32_t ms)
    {
        At(ms);
        animator.Tick();
    }

    UI::Canvas canvas {"Test"};
    UI::Frame frame {&canvas};
    UI::WindowAnimator& animator = frame.GetAnimator();
    Fading window {&frame, nullptr, "Moving"};
};

TEST_F(Animations, BoundsTweenWithHalvesAwayFromZero)
{
    int completions = 0;
    const int id = animator.AnimateBounds(
        std::nullopt, &window, 125, {0, 9, 0, 9}, {100, 109, 0, 9}, std::nullopt, [&] { ++completions; }, false);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(window.GetBounds(), (Rect {0, 9, 0, 9}));
    TickAt(50);
    EXPECT_EQ(window.GetBounds().left, 40);
    TickAt(200);
    EXPECT_EQ(window.GetBounds(), (Rect {100, 109, 0, 9}));
    TickAt(300);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(animator.Count(), 0u);

    // 10 -> 11 over 100 ms turns exactly at 50 ms; -10 -> -11 likewise, away from zero.
    struct Case {
        uint32_t ms;
        int left;
    };
    for (int from : {10, -10}) {
        At(1000);
        window.SetBounds(from, 0, 10, 10);
        animator.AnimateBounds(std::nullopt, &window, 100, window.GetBounds(),
                               {from + (from > 0 ? 1 : -1), from + (from > 0 ? 10 : 8), 0, 9}, std::nullopt, nullptr,
                               false);
        for (const Case& c : {Case {1049, from}, Case {1050, from + (from > 0 ? 1 : -1)}}) {
            TickAt(c.ms);
            EXPECT_EQ(window.GetBounds().left, c.left) << c.ms;
        }
        TickAt(2000);
    }
}

TEST_F(Animations, DisabledOrZeroLengthAppliesAtOnceUnlessForced)
{
    int completions = 0;
    animator.SetEnabled(false);
    EXPECT_EQ(animator.AnimateBounds(
                  7, &window, 100, {0, 0, 0, 0}, {5, 9, 5, 9}, std::nullopt, [&] { ++completions; }, false),
              0);
    EXPECT_EQ(window.GetBounds(), (Rect {5, 9, 5, 9}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(animator.AnimateValue(7, &window, 100, 0, 1, std::nullopt, nullptr, true), 1);
    animator.SetEnabled(true);
    EXPECT_EQ(animator.AnimateValue(std::nullopt, &window, 0, 0, 3, std::nullopt, nullptr, false), 0);
    EXPECT_EQ(window.values.back(), 3.0f);
    EXPECT_EQ(animator.CountWithTag(7), 1);
    EXPECT_EQ(animator.CountWithTag(std::nullopt), 0);
}

TEST_F(Animations, IdsAreTheSmallestFreeAndValuesRunWithoutRounding)
{
    const int a = animator.AnimateValue(std::nullopt, &window, 100, 0, 1, std::nullopt, nullptr, false);
    const int b = animator.AnimateValue(std::nullopt, &window, 100, 0, 1, std::nullopt, nullptr, false);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    animator.RemoveWithTag(std::nullopt);
    EXPECT_EQ(animator.AnimateValue(3, &window, 100, 0, 1, std::nullopt, nullptr, false), 1);
    TickAt(25);
    EXPECT_FLOAT_EQ(window.values.back(), 0.25f);
}

TEST_F(Animations, ChainsWaitAndStopReleasesOrCancelsThem)
{
    std::vector<int> done;
    const int first = animator.AnimateValue(
        std::nullopt, &window, 100, 0, 1, std::nullopt, [&] { done.push_back(1); }, false);
    const int second = animator.AnimateValue(
        std::nullopt, &window, 100, 5, 6, first, [&] { done.push_back(2); }, false);
    animator.AnimateValue(
        std::nullopt, &window, 100, 7, 8, second, [&] { done.push_back(3); }, false);
    TickAt(100); // the first ends; the second counts from now
    EXPECT_EQ(done, (std::vector<int> {1}));
    TickAt(150);
    EXPECT_FLOAT_EQ(window.values.back(), 5.5f);
    animator.Stop(second, false); // completion runs, the third is released at 150
    EXPECT_EQ(done, (std::vector<int> {1, 2}));
    TickAt(250);
    EXPECT_EQ(done, (std::vector<int> {1, 2, 3}));

    const int head = animator.AnimateValue(std::nullopt, &window, 100, 0, 1, std::nullopt, nullptr, false);
    const int next = animator.AnimateValue(
        std::nullopt, &window, 100, 0, 1, head, [&] { done.push_back(9); }, false);
    animator.AnimateValue(
        std::nullopt, &window, 100, 0, 1, next, [&] { done.push_back(9); }, false);
    animator.Stop(head, true);
    EXPECT_EQ(animator.Count(), 0u);
    EXPECT_EQ(done.size(), 3u);
}

TEST_F(Animations, AGoneWindowLeavesNoRecord)
{
    auto* doomed = new Fading(&frame, nullptr, "Doomed");
    const int own = animator.AnimateValue(std::nullopt, doomed, 100, 0, 1, std::nullopt, nullptr, false);
    animator.AnimateValue(std::nullopt, &window, 100, 0, 1, own, nullptr, false);
    animator.AnimateValue(std::nullopt, &window, 100, 0, 1, std::nullopt, nullptr, false);
    delete doomed;
    EXPECT_EQ(animator.Count(), 1u); // its follower went with it
    TickAt(50);
}

} // namespace
