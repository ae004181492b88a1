#include "vesk/instrument/MIDIDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Instrument::MIDIDispatcher;

uint32_t Word(uint8_t status, uint8_t data1, uint8_t data2) { return uint32_t(status) << 24 | data1 << 16 | data2 << 8; }

bool Any(const MIDI::MIDIMessage&) { return true; }

// Records each call as text, so order and arguments are checked together.
struct Log {
    std::vector<std::string> calls;
    void Add(const std::string& s) { calls.push_back(s); }
};

TEST(MIDIDispatcherTest, BuildsTheMessageFromTheEventWord)
{
    MIDIDispatcher dispatcher;
    MIDI::MIDIMessage seen{};
    uint32_t seenOffset = 0;
    dispatcher.AddHandler(Any, MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage& m, uint32_t offset) {
                              seen = m;
                              seenOffset = offset;
                          }));
    dispatcher.DispatchEvent(Word(0x93, 60, 100) | 0xAB, 17);
    EXPECT_EQ(seen.reserved, 0u);
    EXPECT_EQ(seen.channel, 3);
    EXPECT_EQ(seen.type, 0x90);
    EXPECT_EQ(seen.data1, 60);
    EXPECT_EQ(seen.data2, 100);
    EXPECT_EQ(seenOffset, 17u);
}

TEST(MIDIDispatcherTest, EveryKindGetsItsArguments)
{
    MIDIDispatcher dispatcher;
    Log log;
    dispatcher.AddHandler(Any, std::any(MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage& m, uint32_t o) {
                              log.Add("0:" + std::to_string(m.data1) + "," + std::to_string(o));
                          })),
                          0);
    float frequency = 0.0f;
    dispatcher.AddHandler(Any, std::any(MIDIDispatcher::FrequencyHandler([&](float f, uint32_t o) {
                              frequency = f;
                              log.Add("1:" + std::to_string(o));
                          })),
                          1);
    dispatcher.AddHandler(Any, std::any(MIDIDispatcher::DataByteHandler([&](uint32_t d, uint32_t o) {
                              log.Add("3:" + std::to_string(d) + "," + std::to_string(o));
                          })),
                          3);
    dispatcher.AddHandler(Any, std::any(MIDIDispatcher::TwoDataBytesHandler([&](uint32_t a, uint32_t b, uint32_t o) {
                              log.Add("4:" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(o));
                          })),
                          4);
    dispatcher.DispatchEvent(Word(0xB0, 69, 127), 5);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"0:69,5", "1:5", "3:69,5", "4:69,127,5"}));
    EXPECT_EQ(frequency, 440.0f);
}

TEST(MIDIDispatcherTest, NoteFrequencies)
{
    EXPECT_EQ(MIDIDispatcher::NoteFrequency(69), 440.0f);
    EXPECT_EQ(MIDIDispatcher::NoteFrequency(60), 261.62558f);
    EXPECT_FLOAT_EQ(MIDIDispatcher::NoteFrequency(0), 8.175799f);
    EXPECT_FLOAT_EQ(MIDIDispatcher::NoteFrequency(81), 880.0f);
}

TEST(MIDIDispatcherTest, KindsWithoutHandlerCallOnlyTheFilter)
{
    for (int32_t kind : {2, 5, 1000, -1}) {
        MIDIDispatcher dispatcher;
        int filterCalls = 0, handlerCalls = 0;
        dispatcher.AddHandler(
            [&](const MIDI::MIDIMessage&) {
                ++filterCalls;
                return true;
            },
            std::any(MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t) { ++handlerCalls; })),
            kind);
        dispatcher.DispatchEvent(Word(0x90, 60, 1), 0);
        EXPECT_EQ(filterCalls, 1) << kind;
        EXPECT_EQ(handlerCalls, 0) << kind;
    }
}

TEST(MIDIDispatcherTest, RecordsAreOfferedInRegistrationOrderAndRejectedOnesSkipped)
{
    MIDIDispatcher dispatcher;
    Log log;
    auto notesOnly = [](const MIDI::MIDIMessage& m) { return m.type == 0x90; };
    auto controlsOnly = [](const MIDI::MIDIMessage& m) { return m.type == 0xB0; };
    dispatcher.AddHandler(notesOnly, MIDIDispatcher::MessageHandler(
                                         [&](const MIDI::MIDIMessage&, uint32_t) { log.Add("first note"); }));
    dispatcher.AddHandler(controlsOnly, MIDIDispatcher::TwoDataBytesHandler([&](uint32_t cc, uint32_t value, uint32_t o) {
                              log.Add("cc " + std::to_string(cc) + "=" + std::to_string(value) + "@" + std::to_string(o));
                          }));
    dispatcher.AddHandler(Any, MIDIDispatcher::MessageHandler(
                                   [&](const MIDI::MIDIMessage&, uint32_t) { log.Add("every"); }));
    dispatcher.AddHandler(notesOnly, MIDIDispatcher::MessageHandler(
                                         [&](const MIDI::MIDIMessage&, uint32_t) { log.Add("second note"); }));

    dispatcher.DispatchEvent(Word(0x91, 64, 90), 0);
    dispatcher.DispatchEvent(Word(0xB2, 7, 100), 12);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first note", "every", "second note", "cc 7=100@12", "every"}));
}

TEST(MIDIDispatcherTest, SameHandlerTwiceIsCalledTwice)
{
    MIDIDispatcher dispatcher;
    int calls = 0;
    const MIDIDispatcher::MessageHandler handler = [&](const MIDI::MIDIMessage&, uint32_t) { ++calls; };
    dispatcher.AddHandler(Any, handler);
    dispatcher.AddHandler(Any, handler);
    EXPECT_EQ(dispatcher.GetHandlerCount(), 2u);
    dispatcher.DispatchEvent(Word(0x90, 60, 1), 0);
    EXPECT_EQ(calls, 2);
}

TEST(MIDIDispatcherTest, ClearHandlersEmptiesTheList)
{
    MIDIDispatcher dispatcher;
    int calls = 0;
    dispatcher.AddHandler(Any, MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t) { ++calls; }));
    dispatcher.ClearHandlers();
    EXPECT_EQ(dispatcher.GetHandlerCount(), 0u);
    dispatcher.DispatchEvent(Word(0x90, 60, 1), 0);
    EXPECT_EQ(calls, 0);
}

// A handler that counts its live copies and can be told to fail when copied.
struct Counted {
    static inline int alive = 0;
    static inline bool failCopy = false;
    std::shared_ptr<int> calls;
    explicit Counted(std::shared_ptr<int> c) : calls(std::move(c)) { ++alive; }
    Counted(const Counted& other) : calls(other.calls)
    {
        if (failCopy)
            throw std::runtime_error("copy failed");
        ++alive;
    }
    ~Counted() { --alive; }
    void operator()(const MIDI::MIDIMessage&, uint32_t) const { ++*calls; }
};

TEST(MIDIDispatcherTest, CopiesOfARecordAreIndependent)
{
    const MIDI::MIDIMessage message{};
    for (bool destroyOriginal : {true, false}) {
        SCOPED_TRACE(destroyOriginal ? "original destroyed" : "copy destroyed");
        auto calls = std::make_shared<int>(0);
        {
            auto original = std::make_unique<MIDIDispatcher::HandlerRecord>(
                Any, std::any(MIDIDispatcher::MessageHandler(Counted(calls))), 0);
            auto copy = std::make_unique<MIDIDispatcher::HandlerRecord>(*original);
            EXPECT_EQ(Counted::alive, 2);
            EXPECT_EQ(copy->kind, 0);
            (destroyOriginal ? original : copy).reset();
            EXPECT_EQ(Counted::alive, 1);
            (destroyOriginal ? copy : original)->Offer(message, 0);
            EXPECT_EQ(*calls, 1);
        }
        EXPECT_EQ(Counted::alive, 0);
    }
}

TEST(MIDIDispatcherTest, EmptyHandlerValueStaysEmptyAndIsNotCalled)
{
    MIDIDispatcher::HandlerRecord record(Any, std::any(), 0);
    MIDIDispatcher::HandlerRecord copy(record);
    EXPECT_FALSE(copy.handler.has_value());
    copy.Offer(MIDI::MIDIMessage{}, 0);
}

TEST(MIDIDispatcherTest, FailedCloneLeavesTheListUnchanged)
{
    auto calls = std::make_shared<int>(0);
    MIDIDispatcher dispatcher;
    dispatcher.AddHandler(Any, MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t) { ++*calls; }));
    {
        const std::any handler{MIDIDispatcher::MessageHandler{Counted(calls)}};
        Counted::failCopy = true;
        EXPECT_THROW(dispatcher.AddHandler(Any, handler, 0), std::runtime_error);
        Counted::failCopy = false;
    }
    EXPECT_EQ(dispatcher.GetHandlerCount(), 1u);
    EXPECT_EQ(Counted::alive, 0);
    dispatcher.DispatchEvent(Word(0x90, 60, 1), 0);
    EXPECT_EQ(*calls, 1);
}

} // namespace
