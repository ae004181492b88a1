/*
 * Checks how subscribers receive and keep modulation results. A source queues values, publishes
 * one per processing call through its delegate and then delivers them together, so a subscriber
 * sees one batch per Publish. The subscriber logs which hooks ran and with how many results, which
 * pins down both their order and what each retention mode keeps. Other tests cover the shuttle
 * that subscribers of one delegate share, the replacing of a named path, and handlers passed in
 * place of hooks.
 */
#include "ControllerFixture.h"

#include "vesk/plugin/meter/MeterTestSupport.h"

#include "vesk/display/MeterUI.h"
#include "vesk/meter/ModResult.h"

namespace {

using MeterResults::ModResult;
using ModDelegate = DSP::Meter::MeterResultDelegate<ModResult>;

// An element that publishes the modulation values it is given, one per processing call.
class ModSource : public MeterTest::Source {
public:
    explicit ModSource(MeterTest::Host& host) : Source(host)
    {
        // The callback marks a result as not present; ProcessAudio sets the flag together with a
        // value.
        mod = ModDelegate::Create(this, String("LFO0_Shape"), [](ModResult* r) { r->present = false; });
    }
    // Publishes each value in its own processing call, then brings them to the subscribers.
    void Publish(std::vector<float> values)
    {
        for (float v : values) {
            queued.push_back(v);
            Process1();
        }
        // Delivering once after the loop is what makes the values one batch: three values give
        // "results 3", not three times "results 1".
        Deliver();
    }
    // Both references have to go, the base's and this one, as either would keep the delegate
    // alive.
    void DropModDelegate()
    {
        DropDelegate();
        mod.reset();
    }
    std::shared_ptr<ModDelegate> mod;
    std::vector<float> queued;

protected:
    void ProcessAudio(uint32_t, float**) override
    {
        // A processing call with nothing queued publishes nothing.
        if (queued.empty())
            return;
        if (mod)
            mod->Update([v = queued.front()](ModResult& r) {
                r.value = v;
                r.present = true;
            });
        // The value leaves the queue even when the delegate has been dropped, so old values do not
        // pile up.
        queued.erase(queued.begin());
    }
};

// A subscriber as the LFO display and the modulation meters build it, writing down its hooks.
struct Subscriber : UI::MeterUI<ModResult> {
    // The empty handlers leave the work to the virtual hooks below.
    Subscriber(Delegate* delegate, int retention, std::vector<std::string>& log)
        : MeterUI(nullptr, delegate, retention, String("LFO0_Shape"), 0, {}, {}, {}, {}), log_(log)
    {
    }
    void OnResults(const Batch& results, checked_value<unsigned>) override
    {
        log_.push_back("results " + std::to_string(results.size()));
    }
    void OnManyResults(const Batch& results, checked_value<unsigned>) override
    {
        log_.push_back("many " + std::to_string(results.size()));
    }
    void OnStoredResults(const Batch& results, checked_value<unsigned>) override
    {
        log_.push_back("store " + std::to_string(results.size()));
    }
    std::vector<float> Retained() const
    {
        std::vector<float> values;
        for (const ModResult& r : GetRetainedResults())
            values.push_back(r.value);
        return values;
    }
    std::vector<std::string>& log_;
};

// Consecutive values make it possible to tell which results were kept: Ramp(3, 2) gives 3 and 4.
std::vector<float> Ramp(int from, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(float(from + i));
    return values;
}

TEST(ModMeterSubscriber, RetentionKeepsWhatItsModeSays)
{
    struct Case {
        int mode;
        std::vector<int> batches;
        size_t kept;
        float oldest;
        std::vector<std::string> log;
    };
    // Mode 0 keeps nothing, mode 1 the latest batch, and mode 3 keeps nothing but hands each batch
    // to the storage hook. Mode 2 keeps at most 255: of the 300 values 0 to 299 the first 45 fall
    // out, leaving 45 as the oldest. The many hook runs before the results hook, and only for
    // batches of more than one.
    const Case cases[] = {
        {0, {3}, 0, 0, {"many 3", "results 3"}},
        {1, {3, 1}, 1, 3, {"many 3", "results 3", "results 1"}},
        {2, {200, 100}, 255, 45, {"many 200", "results 200", "many 100", "results 100"}},
        {3, {1, 2}, 0, 0, {"results 1", "store 1", "many 2", "results 2", "store 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MeterTest::Host host;
        ModSource source(host);
        std::vector<std::string> log;
        Subscriber subscriber(source.mod.get(), c.mode, log);
        int next = 0;
        for (int count : c.batches) {
            source.Publish(Ramp(next, count));
            next += count;
        }
        EXPECT_EQ(log, c.log);
        ASSERT_EQ(subscriber.GetRetainedResults().size(), c.kept);
        // Calling front or back on an empty vector is undefined, so modes that keep nothing stop
        // at the size check.
        if (c.kept) {
            EXPECT_EQ(subscriber.Retained().front(), c.oldest);
            EXPECT_EQ(subscriber.Retained().back(), float(next - 1));
        }
    }
}

TEST(ModMeterSubscriber, TwoSubscribersShareOneShuttleAndADyingDelegateLeavesThemHarmless)
{
    MeterTest::Host host;
    ModSource source(host);
    std::vector<std::string> firstLog, secondLog;
    auto first = std::make_unique<Subscriber>(source.mod.get(), 1, firstLog);
    auto* shuttle = source.mod->GetShuttle();
    ASSERT_NE(shuttle, nullptr);
    Subscriber second(source.mod.get(), 1, secondLog);
    EXPECT_EQ(source.mod->GetShuttle(), shuttle);
    // The shuttle must survive the subscriber that was there when it was first seen, since the
    // second still uses it.
    first.reset();
    EXPECT_EQ(source.mod->GetShuttle(), shuttle);
    source.Publish({0.5f});
    EXPECT_EQ(secondLog, std::vector<std::string> {"results 1"});

    // The subscriber outlives the delegate here, so it must drop its pointer and its subscription
    // by itself.
    source.DropModDelegate();
    EXPECT_TRUE(second.GetDelegates().empty());
    EXPECT_EQ(second.GetSubscriptionCount(), 0u);
}

TEST(ModMeterSubscriber, ANamedPathIsReplacedInPlace)
{
    MeterTest::Host host;
    ModSource a(host), b(host), c(host);
    std::vector<std::string> log;
    Subscriber subscriber(a.mod.get(), 0, log);
    subscriber.AddMeterPath(b.mod.get(), {});
    // The name matches the one the subscriber was constructed with, so c takes a's slot at the
    // front, and a loses its subscriber. The path to b, added without a name, keeps its place.
    subscriber.AddMeterPath(c.mod.get(), String("LFO0_Shape"));
    EXPECT_EQ(subscriber.GetDelegates(), (std::vector<ModDelegate*> {c.mod.get(), b.mod.get()}));
    EXPECT_EQ(a.mod->GetSubscriberCount(), 0);
    EXPECT_EQ(c.mod->GetSubscriberCount(), 1);
}

class ModMeterOnTheSet : public ControllerTest::Fixture {};

TEST_F(ModMeterOnTheSet, TheSynthElementsShapeMeterTakesSubscribers)
{
    Build();
    const auto delegate = Element().GetModMeterDelegate(String("LFO0_Shape"));
    ASSERT_NE(delegate, nullptr);
    std::vector<std::string> log;
    {
        // The inner scope ends the subscription while the delegate lives on. The shuttle exists
        // only as long as somebody subscribes.
        Subscriber subscriber(delegate.get(), 1, log);
        EXPECT_EQ(delegate->GetSubscriberCount(), 1);
        EXPECT_NE(delegate->GetShuttle(), nullptr);
    }
    EXPECT_EQ(delegate->GetSubscriberCount(), 0);
    EXPECT_EQ(delegate->GetShuttle(), nullptr);
}

// Handlers given at construction take the places of the hooks: results, storage, many results.
TEST(ModMeterSubscriber, HandlersGivenAtConstructionRunInTheirPlaces)
{
    MeterTest::Host host;
    ModSource source(host);
    std::vector<std::string> log;
    const auto handler = [&log](const char* name) {
        return [&log, name](const UI::MeterUI<ModResult>::Batch& results, checked_value<unsigned>) {
            log.push_back(std::string(name) + " " + std::to_string(results.size()));
        };
    };
    // The handlers are passed as results, storage, many, but run as many, results, storage. Mode 3
    // brings in the storage handler, and a batch of two the one for many results.
    struct Given : UI::MeterUI<ModResult> {
        using MeterUI::MeterUI;
    } subscriber(nullptr, source.mod.get(), 3, String("LFO0_Shape"), 0, handler("results"), handler("storage"),
                 handler("many"), {});
    source.Publish(Ramp(0, 2));
    EXPECT_EQ(log, (std::vector<std::string> {"many 2", "results 2", "storage 2"}));
}

} // namespace
