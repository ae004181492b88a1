/*
 * Checks how a display subscribes to a meter's results and how the subscription ends. A display
 * registers a window property for its path and holds a sentry on the delegate; the first sentry
 * gives the delegate a shuttle, and the last one to go takes it away. Results then reach either
 * OnResults or a callback given in its place. Either side may be destroyed first, and a null
 * delegate is allowed.
 */
#include "MeterTestSupport.h"

#include "vesk/display/MeterUI.h"
#include "vesk/meter/SpectrumMeter.h"

#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace {

using DSP::Meter::SpectrumMeter::SpectrumMeterResult;
using Delegate = DSP::Meter::MeterResultDelegate<SpectrumMeterResult>;
using Sentry = DSP::Meter::MeterSubscriberSentry<SpectrumMeterResult>;
// The property's name is the display's path, "Spectral Data", with " Result Delegate" added.
const String kProperty("Spectral Data Result Delegate");

// The display's mix-in as the spectrum view builds it, on a toolkit window.
struct Display : UI::MeterUI<SpectrumMeterResult> {
    // Fixes the path name and the option 7, which GetOption must return unchanged. A test chooses
    // only the retention mode and the fourth callback.
    Display(UI::Window* owner, Delegate* delegate, int retention = 0, Callback fourth = {})
        : MeterUI(owner, delegate, retention, String("Spectral Data"), 7, {}, {}, {}, std::move(fourth))
    {
    }
    void OnResults(const Batch& results, checked_value<unsigned>) override { delivered += int(results.size()); }
    int delivered = 0;
};

struct Subscription : ::testing::Test, TestHive::Private {
    // One block through the meter and its shuttle both ways.
    void Run()
    {
        std::vector<float> l(512, 0.25f), r(512, -0.25f);
        float* channels[] = {l.data(), r.data()};
        meter.ProcessMainBus(512, channels);
        meter.ServiceUICommands();
        // The zero-frame block gives the processing side a second turn without new audio, so
        // results from the first block are handed over within the same Run.
        meter.ProcessMainBus(0, nullptr);
        meter.ServiceUICommands();
    }
    Delegate* delegate() { return meter.GetResultsDelegate().get(); }

    // Each of canvas, frame and view is built from the one before, so this order must stay.
    // Displays made inside a test are destroyed before these members.
    UI::Canvas canvas {"Test"};
    UI::Frame frame {&canvas};
    UI::Window view {&frame, nullptr, "Spectrum"};
    MeterTest::Host host;
    DSP::Meter::SpectrumMeter::Spectrum meter {&host, 44100.0f, 1};
};

TEST_F(Subscription, NullDelegateMapsThePathRegistersThePropertyAndSubscribesNothing)
{
    Display display(&view, nullptr);
    ASSERT_EQ(display.GetMeterPaths().size(), 1u);
    // at() throws if the path is absent, so this shows that the path is mapped, and mapped to
    // null.
    EXPECT_EQ(display.GetMeterPaths().at(String("Spectral Data")), nullptr);
    EXPECT_TRUE(display.GetDelegates().empty());
    EXPECT_EQ(display.GetSubscriptionCount(), 0u);
    EXPECT_EQ(display.GetOption(), 7);
    EXPECT_EQ(UI::MeterUI<SpectrumMeterResult>::kHistoryCapacity, 255);
    const auto entry = view.GetPropertyEntry(kProperty);
    EXPECT_EQ(entry.first, kProperty);
    // The fallback "unset" tells a property registered with an empty value from one that was never
    // registered.
    EXPECT_EQ(view.GetProperty<String>(kProperty).ValueOr(String("unset")), String());
    EXPECT_EQ(entry.second.KeyPathTargetType, String(typeid(Delegate*).name()));
    EXPECT_EQ(delegate()->GetSubscriberCount(), 0);
}

TEST_F(Subscription, TargetTypeIsRecordedOncePerProperty)
{
    Display first(&view, delegate());
    // A second display on the same window and path adds a subscriber but shares the existing
    // property.
    Display second(&view, delegate());
    EXPECT_EQ(delegate()->GetSubscriberCount(), 2);
    EXPECT_EQ(view.GetProperty<String>(kProperty).ValueOr(String()), delegate()->GetMeterName());
    struct Case {
        const char* name;
        bool recorded;
    };
    // A new property has no target type yet. The first call for it records one and the second is
    // refused, as is a call for a name that is not registered.
    view.AddProperty(String("Fresh"), String("KeyPath"), String());
    for (const Case& c : {Case {"Spectral Data Result Delegate", false}, Case {"Not Registered", false},
                          Case {"Fresh", true}, Case {"Fresh", false}})
        EXPECT_EQ(view.SetKeyPathTargetType(String(c.name), String("other")), c.recorded) << c.name;
    EXPECT_EQ(view.GetPropertyEntry(kProperty).second.KeyPathTargetType, String(typeid(Delegate*).name()));
}

TEST_F(Subscription, SentriesCountTheFirstPostsTheShuttleANullOneTouchesNothing)
{
    const auto none = Sentry::Create(nullptr);
    EXPECT_EQ(none->GetDelegate(), nullptr);
    EXPECT_EQ(delegate()->GetSubscriberCount(), 0);
    EXPECT_EQ(delegate()->GetShuttle(), nullptr);

    // The first sentry creates the shuttle and the second reuses it. Dropping one leaves a count
    // of one; dropping the last removes the shuttle.
    auto first = Sentry::Create(delegate());
    auto* shuttle = delegate()->GetShuttle();
    ASSERT_NE(shuttle, nullptr);
    auto second = Sentry::Create(delegate());
    EXPECT_EQ(delegate()->GetShuttle(), shuttle);
    EXPECT_EQ(delegate()->GetSubscriberCount(), 2);
    first.reset();
    EXPECT_EQ(delegate()->GetSubscriberCount(), 1);
    second.reset();
    EXPECT_EQ(delegate()->GetShuttle(), nullptr);
}

TEST(SubscriptionLifetime, ADelegateGoingFirstLeavesItsSentryHarmless)
{
    MeterTest::Host host;
    std::shared_ptr<Sentry> sentry;
    {
        // The meter and its delegate end with this scope while the sentry lives on. Its pointer
        // must become null, or its later reset would reach a destroyed delegate.
        DSP::Meter::SpectrumMeter::Spectrum meter(&host, 44100.0f, 1);
        sentry = Sentry::Create(meter.GetResultsDelegate().get());
        EXPECT_NE(sentry->GetDelegate(), nullptr);
    }
    EXPECT_EQ(sentry->GetDelegate(), nullptr);
    sentry.reset();
}

TEST_F(Subscription, DeliveriesReachTheFourthCallbackAndAreRetainedByMode)
{
    meter.SetEnabled(true);
    for (uint32_t i = 0; i < 4; ++i)
        meter.AddAnalyzerListener(i);
    int dispatched = 0;
    // Mode 2 keeps what is delivered, so the retained count must equal the delivered count; mode 0
    // keeps nothing.
    Display keeping(&view, delegate(), 2);
    Display plain(&view, delegate(), 0,
                  [&](const auto& results, checked_value<unsigned>) { dispatched += int(results.size()); });
    // Sixteen blocks of 512 are 8192 frames, two windows of 4096.
    for (int i = 0; i < 16; ++i) // several analysis windows' worth
        Run();
    EXPECT_GT(keeping.delivered, 0);
    EXPECT_EQ(size_t(keeping.delivered), keeping.GetRetainedResults().size());
    EXPECT_TRUE(plain.GetRetainedResults().empty());
    EXPECT_EQ(plain.delivered, 0); // its own handler replaced the dispatch
    // Both displays watch the same delegate, so the callback must see as many results as OnResults
    // does in the other one.
    EXPECT_EQ(dispatched, keeping.delivered);
}

} // namespace
