// Test labels: realtime
// Dispatching a chunk on the audio thread must neither allocate nor wait on a lock once the
// queues and lists have their first size: moving events between the queues, carrying events
// forward, injecting timed events, recording and calling every kind of handler.

#include "vesk/instrument/MIDIDispatcher.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <vector>

namespace {

using Instrument::MIDIDispatcher;

uint32_t Word(uint8_t status, uint8_t data1, uint8_t data2)
{
    return uint32_t(status) << 24 | data1 << 16 | data2 << 8;
}

TEST(MIDIDispatcherRealTimeTest, DispatchAllocatesNothingAndTakesNoBlockingLock)
{
    MIDIDispatcher dispatcher;
    int messages = 0, notes = 0, dataBytes = 0, controls = 0, rejected = 0;
    auto any = [](const MIDI::MIDIMessage&) { return true; };
    dispatcher.AddHandler(any, MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t) { ++messages; }));
    dispatcher.AddHandler([](const MIDI::MIDIMessage& m) { return m.type == 0x90; },
                          std::any(MIDIDispatcher::FrequencyHandler([&](float, uint32_t) { ++notes; })),
                          MIDIDispatcher::FrequencyKind);
    dispatcher.AddHandler(any, std::any(MIDIDispatcher::DataByteHandler([&](uint32_t, uint32_t) { ++dataBytes; })),
                          MIDIDispatcher::DataByteKind);
    dispatcher.AddHandler([](const MIDI::MIDIMessage& m) { return m.type == 0xB0; },
                          MIDIDispatcher::TwoDataBytesHandler([&](uint32_t, uint32_t, uint32_t) { ++controls; }));
    dispatcher.AddHandler([](const MIDI::MIDIMessage&) { return false; },
                          MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t) { ++rejected; }));
    dispatcher.AddHandler(
        any, std::any(MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t) { ++rejected; })),
        MIDIDispatcher::SilentKind);

    // Events due this chunk and up to two chunks ahead, and a few timed ones: fewer log
    // entries than the log's reserve, past which recording would allocate.
    constexpr int kEvents = 300;
    for (uint32_t i = 0; i < kEvents; ++i)
        ASSERT_TRUE(dispatcher.PushEvent({Word(i % 2 ? 0x90 : 0xB1, uint8_t(i & 0x7F), 64), (i * 7) % 96}));
    for (uint32_t t = 0; t < 8; ++t)
        dispatcher.AddTimedEvent(Word(0x90, 60, 1), t, t * 50);
    dispatcher.SetRecording(true);

    int allocations = 0;
    std::vector<const void*> locked;
    {
        RealTimeProbe::Scope scope;
        for (int chunk = 0; chunk < 24; ++chunk)
            dispatcher.Dispatch(32);
        RealTimeProbe::tCounting = false;
        allocations = RealTimeProbe::gAllocations;
        locked = RealTimeProbe::LockedMutexes();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(locked.empty()) << locked.size() << " blocking lock entries";

    // The run did the work it was meant to prove cheap.
    EXPECT_EQ(messages, kEvents + 8);
    EXPECT_EQ(notes, kEvents / 2 + 8);
    EXPECT_EQ(dataBytes, kEvents + 8);
    EXPECT_EQ(controls, kEvents / 2);
    EXPECT_EQ(rejected, 0);
}

// A producer on the audio thread meeting a full queue, and a chunk whose carried
// events pass the list's room, drop and count: nothing grows.
TEST(MIDIDispatcherRealTimeTest, OverflowAllocatesNothing)
{
    MIDIDispatcher dispatcher;
    std::vector<uint32_t> words(3000, Word(0x90, 60, 100)), offsets(3000, 100);
    int allocations = 0;
    {
        RealTimeProbe::Scope scope;
        dispatcher.PushEvents(uint32_t(words.size()), words.data(), offsets.data());
        dispatcher.Dispatch(32);
        dispatcher.PushEvents(uint32_t(words.size()), words.data(), offsets.data());
        dispatcher.Dispatch(32);
        RealTimeProbe::tCounting = false;
        allocations = RealTimeProbe::gAllocations;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(dispatcher.GetOverflowCount(), 2 * (3000u - 1023u) + (2 * 1023u - 1024u));
}

// Carrying an event forward must not touch the producers' side of the main queue: a producer
// on another thread may hold its write lock, and the audio thread would wait for it.
TEST(MIDIDispatcherRealTimeTest, CarryingLeavesTheProducersLockAlone)
{
    MIDIDispatcher dispatcher;
    int delivered = 0;
    dispatcher.AddHandler([](const MIDI::MIDIMessage&) { return true; },
                          MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t) { ++delivered; }));

    // A push tries the main queue's write lock first: that is the producers' lock.
    std::vector<const void*> producerTried;
    {
        RealTimeProbe::Scope scope;
        dispatcher.PushEvent({Word(0x90, 60, 100), 100});
        RealTimeProbe::tCounting = false;
        producerTried = RealTimeProbe::TriedMutexes();
    }
    ASSERT_FALSE(producerTried.empty());
    const void* producersLock = producerTried.front();

    std::vector<const void*> audioTried;
    {
        RealTimeProbe::Scope scope;
        for (int chunk = 0; chunk < 3; ++chunk)
            dispatcher.Dispatch(32); // 100 is carried to 68, 36, then 4
        RealTimeProbe::tCounting = false;
        audioTried = RealTimeProbe::TriedMutexes();
    }
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(std::count(audioTried.begin(), audioTried.end(), producersLock), 0);
    dispatcher.Dispatch(32);
    EXPECT_EQ(delivered, 1);
}

} // namespace
