/*
 * Checks a timer that pulses overlays through four phases, shown, fading out, hidden and fading
 * in, and tells its registered clients the phase and alpha. One animation in the frame's animator
 * drives the cycle for all clients. The tests set a manual clock, tick the animator and compare
 * what the clients were told with what the timer reports. Clients that join late, join twice or
 * leave are covered, as is a disabled animator.
 */
#include "ui/controls/PulseOverlayTimer.h"

#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/WindowAnimator.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Client : UI::PulseOverlayTimerClient {
    void OnPulse(int phase, uint8_t alpha) override { seen.emplace_back(phase, alpha); }
    // Gives (-1, -1) before the first call, which matches no phase. The alpha is widened to int so
    // that it compares with plain int pairs.
    std::pair<int, int> Last() const { return seen.empty() ? std::pair {-1, -1} : std::pair<int, int>(seen.back()); }
    std::vector<std::pair<int, uint8_t>> seen;
};

// The timer in a frame whose animator runs on a manual clock from 1000 ms.
struct Pulse : ::testing::Test, TestHive::Private {
    // Runs after the members are built but before a test adds a client, so the first phase starts
    // at 0 on the test's time scale.
    Pulse() { At(0); }
    void At(uint32_t ms) { UI::Native::PlatformSupportFactory::Instance().SetTickCount(1000 + ms); }
    // The clock is set before the tick, because the tick reads it; time stands still between these
    // calls.
    void TickAt(uint32_t ms)
    {
        At(ms);
        frame.GetAnimator().Tick();
    }

    UI::Canvas canvas {"Test"};
    UI::Frame frame {&canvas};
    UI::PulseOverlayTimer timer {&frame, nullptr, "MainPluginWindow Pulse Overlay Timer"};
    Client a;
    Client b;
};

TEST_F(Pulse, CycleRunsShownFadeHiddenFadeInOnOneKeyedAnimation)
{
    // 0 means not registered; the running phases are 1 to 4.
    EXPECT_EQ(timer.GetPulseState(&a), 0);
    timer.AddClient(&a, false);
    // Adding a client tells it the current state at once, without waiting for a tick.
    EXPECT_EQ(a.Last(), (std::pair {1, 255}));
    EXPECT_EQ(frame.GetAnimator().CountWithTag(UI::PulseOverlayTimer::kAnimationKey), 1);

    struct Step {
        uint32_t ms;
        int phase;
        int alpha;
    };
    // Each phase completes at 500 ms and the next one starts from that tick's time.
    for (const Step& s :
         {Step {250, 1, 255}, Step {500, 2, 255}, Step {750, 2, 128}, Step {1000, 3, 0}, Step {1250, 3, 0},
          Step {1500, 4, 0}, Step {1600, 4, 51}, Step {2000, 1, 255}, Step {2500, 2, 255}}) {
        TickAt(s.ms);
        EXPECT_EQ(timer.GetPulseState(&a), s.phase) << s.ms;
        EXPECT_EQ(timer.GetAlphaFor(&a), s.alpha) << s.ms;
        EXPECT_EQ(a.Last(), (std::pair {s.phase, s.alpha})) << s.ms;
        EXPECT_EQ(frame.GetAnimator().CountWithTag(UI::PulseOverlayTimer::kAnimationKey), 1) << s.ms;
    }
}

TEST_F(Pulse, FirstClientStartingHiddenFadesInAfterHalfASecond)
{
    // Starting hidden enters the cycle at phase 3 instead of phase 1.
    timer.AddClient(&a, true);
    EXPECT_EQ(a.Last(), (std::pair {3, 0}));
    TickAt(499);
    EXPECT_EQ(timer.GetPulseState(&a), 3);
    TickAt(500);
    EXPECT_EQ(a.Last(), (std::pair {4, 0}));
    TickAt(750);
    EXPECT_EQ(a.Last(), (std::pair {4, 128}));
}

TEST_F(Pulse, LateJoinerShowsFullyUntilTheNextFadeOut)
{
    timer.AddClient(&a, false);
    TickAt(500);
    TickAt(600); // a fades out
    timer.AddClient(&b, false);

    struct Step {
        uint32_t ms;
        int phase; // the common one; b sees (1, 255) until it reaches 2 again
        int commonAlpha;
        bool bFollows;
    };
    // At 700 the fade-out has run 200 of 500 ms: 255 * 0.6 = 153. The common phase 1 at 2000 does
    // not yet make b a follower; it joins when the fade-out starts at 2500.
    for (const Step& s : {Step {700, 2, 153, false}, Step {1000, 3, 0, false}, Step {1500, 4, 0, false},
                          Step {2000, 1, 255, false}, Step {2500, 2, 255, true}, Step {2750, 2, 128, true}}) {
        TickAt(s.ms);
        EXPECT_EQ(a.Last(), (std::pair {s.phase, s.commonAlpha})) << s.ms;
        const std::pair<int, int> expected = s.bFollows ? std::pair {s.phase, s.commonAlpha} : std::pair {1, 255};
        EXPECT_EQ(b.Last(), expected) << s.ms;
        EXPECT_EQ(timer.GetPulseState(&b), expected.first) << s.ms;
        EXPECT_EQ(timer.GetAlphaFor(&b), expected.second) << s.ms;
    }

    // Joining while shown is not late: the common values at once.
    Client c;
    TickAt(3000);
    TickAt(3300); // hidden
    // a stays registered, so the cycle goes on and c joins it while hidden instead of starting a
    // new one.
    timer.RemoveClient(&b);
    timer.AddClient(&c, false);
    EXPECT_EQ(timer.GetPulseState(&c), 1);
    TickAt(4000); // fading in, c still late
    EXPECT_EQ(c.Last(), (std::pair {1, 255}));
}

TEST_F(Pulse, LastClientLeavingStopsAndAnotherRestarts)
{
    timer.AddClient(&a, false);
    timer.AddClient(&a, false);
    // Adding the same client again does not register it twice, so one removal is enough later.
    EXPECT_EQ(timer.ClientCount(), 1u);
    timer.AddClient(&b, false);
    TickAt(700);
    timer.RemoveClient(&a);
    // The cycle keeps its phase as long as one client is left.
    EXPECT_EQ(timer.GetPhase(), 2);
    const size_t before = b.seen.size();
    timer.RemoveClient(&b);
    timer.RemoveClient(&b); // not registered any more
    EXPECT_EQ(timer.GetPhase(), 0);
    EXPECT_EQ(b.seen.size(), before); // it had left before the empty list was told
    EXPECT_EQ(frame.GetAnimator().CountWithTag(UI::PulseOverlayTimer::kAnimationKey), 0);
    // A client that is not registered has alpha 0.
    EXPECT_EQ(timer.GetAlphaFor(&b), 0);

    // Restarted on a fresh clock, whatever the old cycle had reached.
    timer.AddClient(&b, true);
    EXPECT_EQ(b.Last(), (std::pair {3, 0}));
    // The restart happened at 700, so the hidden phase lasts until 700 + 500 = 1200.
    TickAt(1200);
    EXPECT_EQ(b.Last(), (std::pair {4, 0}));
}

TEST_F(Pulse, KeepsItsPaceWithAnimationsSwitchedOff)
{
    // Switching animations off must not collapse the phases: phase 1 still lasts its 500 ms.
    frame.GetAnimator().SetEnabled(false);
    timer.AddClient(&a, false);
    EXPECT_EQ(timer.GetPhase(), 1);
    TickAt(500);
    EXPECT_EQ(timer.GetPhase(), 2);
}

} // namespace
