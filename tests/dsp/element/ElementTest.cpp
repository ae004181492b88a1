/*
 * Checks the channel count each format code maps to, the copying of an element's meter delegates,
 * and the signal an element sends on destruction. The meter test adds entries through a subclass
 * that writes to the element's own map, then uses the owner's reference count to tell that map
 * from its copy.
 */
#include "dsp/element/Element.h"

#include "dsp/element/ElementTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ElementTest, ChannelCountForFormat)
{
    // Codes outside the table, here 29 and 0xFFFFFFFF, give 0 channels.
    const struct {
        uint32_t format;
        uint32_t channels;
    } cases[] = {{0, 1}, {1, 2}, {5, 6}, {6, 8}, {7, 3}, {8, 4}, {28, 24}, {29, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DSP::ChannelCountForFormat(c.format), c.channels) << c.format;
}

class MeteredElement : public DSPTest::TestElement {
public:
    using TestElement::TestElement;
    void AddMeter(const String& name, std::shared_ptr<DSP::Meter::MeterResultDelegateBase> delegate)
    {
        GetMeterDelegateMap()[name] = std::move(delegate);
    }
};

// Elements only hold delegates, so an opaque handle stands in for one here.
std::shared_ptr<DSP::Meter::MeterResultDelegateBase> OpaqueDelegate(std::shared_ptr<int> owner)
{
    // The aliasing constructor shares the owner's count but points at the reinterpreted address,
    // so the last release destroys the int, not a delegate.
    return std::shared_ptr<DSP::Meter::MeterResultDelegateBase>(
        owner, reinterpret_cast<DSP::Meter::MeterResultDelegateBase*>(owner.get()));
}

TEST(ElementTest, MeterDelegatesAreHandedOutAsCopies)
{
    DSP::ReferenceElementHost host;
    MeteredElement element(&host, "Spectrum Meter Element");
    EXPECT_TRUE(element.GetMeterDelegates().empty());
    auto owner = std::make_shared<int>(1);
    element.AddMeter("Spectrum", OpaqueDelegate(owner));
    element.AddMeter("Level", OpaqueDelegate(owner));
    DSP::MeterDelegateMap copy = element.GetMeterDelegates();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy.begin()->first, String("Level")); // ordered by name
    // Besides testing independence, this drops two references; otherwise the count below would be
    // 5.
    copy.clear();
    EXPECT_EQ(element.GetMeterDelegates().size(), 2u);
    EXPECT_EQ(owner.use_count(), 3); // the element's two entries and ours
}

TEST(ElementTest, DestroyedSignalFiresOnce)
{
    DSP::ReferenceElementHost host;
    int fired = 0;
    {
        // The inner scope ends the element's life while fired, captured by reference, still
        // exists.
        DSPTest::TestElement element(&host, "Global Element");
        element.GetDestroyedSignal().connect([&] { ++fired; });
        EXPECT_EQ(fired, 0);
    }
    EXPECT_EQ(fired, 1);
}

} // namespace
