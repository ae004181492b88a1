/*
 * Checks that a meter set keeps its own copy of an element's delegates, filed under the element's
 * name. Registering an element stores a collection, which is then read back by key, through
 * std::any, or by a dotted path. Changes to the element show up only after it registers again.
 */
#include "dsp/element/MeterSet.h"

#include "dsp/element/ElementImpl.h"
#include "dsp/element/ReferenceElementHost.h"

#include "ElementTestSupport.h"

#include <gtest/gtest.h>

namespace {

using DSP::Meter::MeterResultDelegateBase;

// The meter framework defines the delegates; the set only passes pointers on,
// so a stand-in pointer that is never dereferenced is enough here.
std::shared_ptr<MeterResultDelegateBase> Delegate(const std::shared_ptr<int>& owner)
{
    // Shares ownership with the int but carries the delegate type, so the last release destroys
    // the int.
    return std::shared_ptr<MeterResultDelegateBase>(owner, reinterpret_cast<MeterResultDelegateBase*>(owner.get()));
}

class MeteredElement : public DSPTest::TestElement {
public:
    MeteredElement(DSP::ElementHost* host, const String& name) : TestElement(host, name) {}
    void SetMeter(const String& name, std::shared_ptr<MeterResultDelegateBase> delegate)
    {
        GetMeterDelegateMap()[name] = std::move(delegate);
    }
};

TEST(MeterSetTest, HoldsCopiesOfEachElementsDelegatesByItsOwnName)
{
    DSP::ReferenceElementHost host;
    MeteredElement element(&host, String("Level Meter"));
    const auto peakOwner = std::make_shared<int>(1);
    const auto rmsOwner = std::make_shared<int>(2);
    element.SetMeter(String("Peak"), Delegate(peakOwner));
    element.SetMeter(String("RMS"), Delegate(rmsOwner));

    DSP::Meter::MeterSet meters;
    meters.RegisterMeters(element);
    EXPECT_EQ(meters.AllKeys(), std::set<String> {String("Level Meter")});
    EXPECT_FALSE(meters.ValueForKey(String("Other")).has_value());

    std::any value = meters.ValueForKey(String("Level Meter"));
    // The pointer form of any_cast yields null on a mismatch instead of throwing, and it matches
    // only the exact stored type, so the set must store a KeyValueCoding pointer and not one to a
    // derived class.
    auto* const* collection = std::any_cast<Controller::KeyValueCoding*>(&value);
    ASSERT_TRUE(collection && *collection);
    EXPECT_EQ((*collection)->AllKeys(), (std::set<String> {String("Peak"), String("RMS")}));
    // Kept in a named variable because held points inside it.
    const std::any peak = (*collection)->ValueForKey(String("Peak"));
    const auto* held = std::any_cast<std::shared_ptr<MeterResultDelegateBase>>(&peak);
    ASSERT_TRUE(held);
    // The same address shows that the delegate itself was passed on.
    EXPECT_EQ(held->get(), reinterpret_cast<MeterResultDelegateBase*>(peakOwner.get()));
    EXPECT_FALSE((*collection)->ValueForKey(String("Hold")).has_value());

    // Later changes of the element's map are not seen until it registers again, which replaces the entry.
    element.SetMeter(String("Hold"), Delegate(peakOwner));
    EXPECT_EQ(meters.GetCollection(String("Level Meter"))->AllKeys().size(), 2u);
    meters.RegisterMeters(element);
    EXPECT_EQ(meters.GetCollection(String("Level Meter"))->AllKeys().size(), 3u);
    // The path splits at the dot: the element's name finds the collection, then "Hold" finds the
    // delegate in it.
    EXPECT_EQ(meters.ResolveKeyPath(String("Level Meter.Hold")).has_value(), true);
}

} // namespace
