#include "kvbase/util/Object.h"

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records its own destruction, so the tests see who deleted what.
class Probe : public Object {
public:
    Probe(const char* name, std::vector<std::string>& log) : Object(String(name)), log_(log) {}
    ~Probe() override { log_.push_back(name_); }

    void Hit(int value) { hits.push_back(value); }

    std::vector<int> hits;

private:
    std::string name_ = GetName().CStr();
    std::vector<std::string>& log_;
};

TEST(ObjectTest, KeepsItsName)
{
    std::vector<std::string> log;
    Probe probe("Knob", log);
    EXPECT_EQ(probe.GetName(), String("Knob"));
}

TEST(ObjectTest, OwnerDeletesWhatItAdopted)
{
    std::vector<std::string> log;
    auto* owner = new Probe("owner", log);
    auto* a = new Probe("a", log);
    auto* b = new Probe("b", log);
    auto* grandChild = new Probe("grandchild", log);
    owner->Adopt(a);
    owner->Adopt(b);
    a->Adopt(grandChild);
    delete owner;
    // Each logs in its own destructor, before its Object part deletes what it owns.
    EXPECT_EQ(log, (std::vector<std::string> {"owner", "a", "grandchild", "b"}));
}

TEST(ObjectTest, AdoptedObjectDyingFirstIsNotDeletedAgain)
{
    std::vector<std::string> log;
    auto* owner = new Probe("owner", log);
    auto* a = new Probe("a", log);
    auto* b = new Probe("b", log);
    owner->Adopt(a);
    owner->Adopt(b);
    delete a;
    delete owner; // would delete a a second time (caught by the sanitizer) without the null entry
    EXPECT_EQ(log, (std::vector<std::string> {"a", "owner", "b"}));
}

TEST(ObjectTest, AdoptionThatChangesNothing)
{
    std::vector<std::string> log;
    auto* first = new Probe("first", log);
    auto* second = new Probe("second", log);
    auto* child = new Probe("child", log);

    first->Adopt(nullptr);
    first->Adopt(child);
    first->Adopt(child);  // already owned by first
    second->Adopt(child); // already has an owner
    first->Adopt(first);  // itself
    child->Adopt(first);  // its own owner: a cycle

    delete second;
    EXPECT_EQ(log, (std::vector<std::string> {"second"}));
    delete first; // deletes child exactly once
    EXPECT_EQ(log, (std::vector<std::string> {"second", "first", "child"}));
}

TEST(ObjectTest, TrackedConnectionsEndWithTheObject)
{
    std::vector<std::string> log;
    boost::signals2::signal<void(int)> changed;
    auto probe = std::make_unique<Probe>("probe", log);
    Probe* raw = probe.get();
    boost::signals2::connection c = probe->Track(changed.connect([raw](int v) { raw->Hit(v); }));
    changed(1);
    EXPECT_EQ(probe->hits, std::vector<int> {1});
    probe.reset();
    EXPECT_FALSE(c.connected());
    changed(2); // would reach a dead object
    EXPECT_EQ(changed.num_slots(), 0u);
}

TEST(ObjectTest, BoundSlotsExpireWithTheObject)
{
    std::vector<std::string> log;
    boost::signals2::signal<void(int)> changed;
    auto probe = std::make_unique<Probe>("probe", log);
    changed.connect(boost::bind(&Probe::Hit, probe.get(), boost::placeholders::_1));
    changed(3);
    EXPECT_EQ(probe->hits, std::vector<int> {3});
    probe.reset();
    changed(4); // the sanitizer catches a call into the freed object
    EXPECT_EQ(changed.num_slots(), 0u);
}

TEST(ObjectTest, TrackingManyShortConnectionsKeepsOnlyLiveOnes)
{
    std::vector<std::string> log;
    boost::signals2::signal<void(int)> changed;
    Probe probe("probe", log);
    for (int i = 0; i < 1000; ++i)
        probe.Track(changed.connect([](int) {})).disconnect();
    boost::signals2::connection live = probe.Track(changed.connect([](int) {}));
    EXPECT_TRUE(live.connected());
    EXPECT_EQ(changed.num_slots(), 1u);
}

} // namespace
