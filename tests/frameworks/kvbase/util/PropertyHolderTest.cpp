#include "kvbase/util/PropertyHolder.h"
#include "kvbase/util/Object.h"

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include <memory>
#include <vector>

namespace {

// A holder with one property of each kind the cases need and a counter on every Changed.
struct HolderFixture {
    HolderFixture()
    {
        holder.AddProperty<unsigned>("Color", "Color", 0xFF102030u);
        holder.AddProperty<int>("Offset", "Int", 4);
        holder.AddProperty<String>("Image", "Image", String("UI/png/a.png"));
        for (const char* name : {"Color", "Offset", "Image"})
            holder.ConnectChanged(name, [this] { ++changes; });
    }
    Util::PropertyHolder holder;
    int changes = 0;
};

TEST(PropertyHolder, SettersFollowTheStoredValueUntilCodeSetsTheValue)
{
    struct Step {
        enum Kind { SetValue, SetStored } kind;
        std::any value;
        bool answer;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        unsigned value;
        unsigned stored;
        int changes;
        bool follows;
    };
    const Case cases[] = {
        {"stored value before any set reaches both once", {{Step::SetStored, 5u, true}}, 5u, 5u, 1, true},
        {"a set value stops the stored one",
         {{Step::SetValue, 7u, true}, {Step::SetStored, 5u, true}},
         7u,
         5u,
         1,
         false},
        {"a refused set still stops following",
         {{Step::SetValue, String("x"), false}, {Step::SetStored, 5u, true}},
         0xFF102030u,
         5u,
         0,
         false},
        {"a stored value of another type changes nothing",
         {{Step::SetStored, 1.5f, false}},
         0xFF102030u,
         0xFF102030u,
         0,
         true},
        {"an empty value is never held", {{Step::SetValue, std::any(), false}}, 0xFF102030u, 0xFF102030u, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HolderFixture f;
        for (const Step& step : c.steps) {
            const bool answer = step.kind == Step::SetValue ? f.holder.SetPropertyValue("Color", step.value)
                                                            : f.holder.SetStoredValue("Color", step.value);
            EXPECT_EQ(answer, step.answer);
        }
        const auto [name, entry] = f.holder.GetPropertyEntry("Color");
        EXPECT_EQ(name, "Color");
        EXPECT_EQ(f.holder.GetProperty<unsigned>("Color"), checked_value<unsigned>(c.value));
        EXPECT_EQ(std::any_cast<unsigned>(entry.StoredValue), c.stored);
        EXPECT_EQ(f.changes, c.changes);
        EXPECT_EQ(entry.FollowsStored, c.follows);
        EXPECT_FALSE(entry.InLayout);
    }
}

TEST(PropertyHolder, NamesAreClaimedOnceAndUnknownNamesAreRefused)
{
    HolderFixture f;
    EXPECT_FALSE(f.holder.AddProperty<float>("Color", "Float", 2.0f));
    EXPECT_EQ(f.holder.GetPropertyEntry("Color").second.TypeName, checked_value<String>("Color"));
    EXPECT_EQ(f.holder.GetProperty<unsigned>("Color"), checked_value<unsigned>(0xFF102030u));
    EXPECT_FALSE(f.holder.GetProperty<float>("Color").IsValid());

    EXPECT_FALSE(f.holder.SetProperty<unsigned>("Missing", 1u));
    EXPECT_FALSE(f.holder.SetStoredValue("Missing", 1u));
    const auto [name, entry] = f.holder.GetPropertyEntry("Missing");
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(entry.TypeName.IsValid());
    EXPECT_FALSE(entry.Value.has_value());

    // Type names do not decide the held type: an "Image" is a String.
    EXPECT_EQ(f.holder.GetProperty<String>("Image"), checked_value<String>("UI/png/a.png"));
    EXPECT_FALSE(f.holder.GetProperty<unsigned>("Image").IsValid());
    EXPECT_TRUE(f.holder.SetIntProperty("Offset", -3));
    EXPECT_EQ(f.holder.GetProperty<int>("Offset"), checked_value<int>(-3));
}

TEST(PropertyHolder, AHandlerOnAnAbsentNameNeverRuns)
{
    Util::PropertyHolder holder;
    int calls = 0;
    auto connection = holder.ConnectChanged("Later", [&] { ++calls; });
    EXPECT_TRUE(connection.connected());
    holder.AddProperty<int>("Later", "Int", 1);
    holder.SetProperty<int>("Later", 2);
    holder.SetStoredValue("Later", 3);
    EXPECT_EQ(calls, 0);
}

TEST(PropertyHolder, CopiedEntriesCloneValuesAndShareTheNotification)
{
    HolderFixture f;
    auto copy = f.holder.GetPropertyEntry("Offset").second;
    copy.Value = 99;
    EXPECT_EQ(f.holder.GetProperty<int>("Offset"), checked_value<int>(4));
    (*copy.Changed)();
    EXPECT_EQ(f.changes, 1);
}

TEST(PropertyHolder, EnumeratesInByteOrderOfNames)
{
    Util::PropertyHolder holder;
    for (const char* name : {"UndoPrefix", "color", "ToolTip", "Color", "Zeta"})
        holder.AddProperty<int>(name, "Int", 0);
    std::vector<String> order;
    for (const auto& [name, entry] : holder.GetProperties())
        order.push_back(name);
    EXPECT_EQ(order, (std::vector<String> {"Color", "ToolTip", "UndoPrefix", "Zeta", "color"}));
}

struct Owner : Trackable {
    void OnChanged() { ++*calls; }
    std::shared_ptr<int> calls = std::make_shared<int>(0);
};

TEST(PropertyHolder, ConnectionsOfATrackableOwnerEndWithIt)
{
    Util::PropertyHolder holder;
    holder.AddProperty<int>("Offset", "Int", 0);
    auto owner = std::make_unique<Owner>();
    const std::shared_ptr<int> calls = owner->calls;
    holder.ConnectChanged("Offset", boost::bind(&Owner::OnChanged, owner.get()));
    holder.SetProperty<int>("Offset", 1);
    owner.reset();
    holder.SetProperty<int>("Offset", 2);
    EXPECT_EQ(*calls, 1);
}

} // namespace
