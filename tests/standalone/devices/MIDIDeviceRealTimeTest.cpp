// Test labels: realtime
// Reading a MIDI port on the audio thread allocates nothing and takes no lock.
#include "standalone/devices/MIDIDevice.h"

#include "platform/midi/ScriptedMidi.h"

#include "support/ScriptedPorts.h"

#include <cstddef>

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

namespace {

TEST(MIDIDeviceRealTimeTest, ReadEventsIsRealTimeSafe)
{
    Platform::Midi::ScriptedBackend backend;
    TestSupport::AddPort(backend, true, "Keys", true, false);
    Velmar::MIDIDevice port(backend, true, 0);
    ASSERT_TRUE(port.Open());
    std::vector<Velmar::MIDIEventRecord> a, b;
    // Both vectors get their room before the probe's scope opens, so that the reads need not grow
    // them while allocations are counted.
    a.reserve(1024);
    b.reserve(1024);
    int readerA = 0, readerB = 0;
    int allocations = 0;
    std::vector<const void*> locked;
    {
        RealTimeProbe::Scope scope;
        for (int block = 0; block < 50; ++block) {
            port.ReadEvents(a, &readerA);
            port.ReadEvents(b, &readerB);
        }
        // Counting goes off first, so that filling the vector of mutexes below stays out of it.
        RealTimeProbe::tCounting = false;
        allocations = RealTimeProbe::gAllocations;
        locked = RealTimeProbe::LockedMutexes();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(locked.empty());
    // Each block reads the port twice, once for each reader, yet the 100 calls may reach the
    // backend just 50 times.
    EXPECT_EQ(backend.reads, 50);
}

} // namespace
