// Test labels: threaded
#include "vesk/instrument/MIDIDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Instrument::MIDIDispatcher;

// Packs a MIDI event into one word: status in the top byte, then the two data bytes, with the low
// byte left zero. Word(0x93, 60, 100) gives 0x933C6400.
uint32_t Word(uint8_t status, uint8_t data1, uint8_t data2)
{
    // The status is widened to unsigned first because a status of 0x80 or more, shifted by 24,
    // does not fit a signed int. The data bytes end below bit 24, so their promotion to int loses
    // nothing.
    return uint32_t(status) << 24 | data1 << 16 | data2 << 8;
}

// Filter that accepts whatever it is offered, so a test's outcome depends on the handler and its
// kind alone.
bool Any(const MIDI::MIDIMessage&)
{
    return true;
}

// Records each call as text, so order and arguments are checked together.
struct Log {
    std::vector<std::string> calls;
    void Add(const std::string& s) { calls.push_back(s); }
};

// The status byte 0x93 must split into type 0x90, which keeps its high position, and channel 3.
// The offset is passed beside the message, not inside it.
TEST(MIDIDispatcherTest, BuildsTheMessageFromTheEventWord)
{
    MIDIDispatcher dispatcher;
    MIDI::MIDIMessage seen {};
    uint32_t seenOffset = 0;
    dispatcher.AddHandler(Any, MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage& m, uint32_t offset) {
                              seen = m;
                              seenOffset = offset;
                          }));
    // The low byte is set to 0xAB on purpose: it carries no MIDI data, and reserved must still
    // come out as 0.
    dispatcher.DispatchEvent(Word(0x93, 60, 100) | 0xAB, 17);
    EXPECT_EQ(seen.reserved, 0u);
    EXPECT_EQ(seen.channel, 3);
    EXPECT_EQ(seen.type, 0x90);
    EXPECT_EQ(seen.data1, 60);
    EXPECT_EQ(seen.data2, 100);
    EXPECT_EQ(seenOffset, 17u);
}

// The kind number given at registration decides which arguments a handler gets, and it must match
// the function type stored in the std::any. The event is a control change, yet kind 1 still turns
// its first data byte into a frequency, so the status plays no part in that choice.
TEST(MIDIDispatcherTest, EveryKindGetsItsArguments)
{
    MIDIDispatcher dispatcher;
    Log log;
    dispatcher.AddHandler(Any, std::any(MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage& m, uint32_t o) {
                              log.Add("0:" + std::to_string(m.data1) + "," + std::to_string(o));
                          })),
                          0);
    // Kept outside the log so the float can be compared exactly instead of through its rounded
    // text.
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
    EXPECT_EQ(log.calls, (std::vector<std::string> {"0:69,5", "1:5", "3:69,5", "4:69,127,5"}));
    EXPECT_EQ(frequency, 440.0f);
}

// Note 69 is the 440 Hz reference and twelve notes double the frequency, so note 81 gives 880.
// Notes 69 and 60 are held to the exact float; the other two may differ by a few units in the last
// place.
TEST(MIDIDispatcherTest, NoteFrequencies)
{
    EXPECT_EQ(MIDIDispatcher::NoteFrequency(69), 440.0f);
    EXPECT_EQ(MIDIDispatcher::NoteFrequency(60), 261.62558f);
    EXPECT_FLOAT_EQ(MIDIDispatcher::NoteFrequency(0), 8.175799f);
    EXPECT_FLOAT_EQ(MIDIDispatcher::NoteFrequency(81), 880.0f);
}

// A kind that has no call form still goes through its filter, but the stored handler stays
// untouched even though it holds a valid MessageHandler. The negative and the very large kind
// check that the number is not used as an unchecked index.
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

// Filters see the decoded type without the channel, which is why 0x91 passes as 0x90 and 0xB2 as
// 0xB0. The records are interleaved so that grouping them by filter or by kind would change the
// log.
TEST(MIDIDispatcherTest, RecordsAreOfferedInRegistrationOrderAndRejectedOnesSkipped)
{
    MIDIDispatcher dispatcher;
    Log log;
    auto notesOnly = [](const MIDI::MIDIMessage& m) { return m.type == 0x90; };
    auto controlsOnly = [](const MIDI::MIDIMessage& m) { return m.type == 0xB0; };
    dispatcher.AddHandler(
        notesOnly, MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t) { log.Add("first note"); }));
    dispatcher.AddHandler(
        controlsOnly, MIDIDispatcher::TwoDataBytesHandler([&](uint32_t cc, uint32_t value, uint32_t o) {
            log.Add("cc " + std::to_string(cc) + "=" + std::to_string(value) + "@" + std::to_string(o));
        }));
    dispatcher.AddHandler(
        Any, MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t) { log.Add("every"); }));
    dispatcher.AddHandler(
        notesOnly, MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t) { log.Add("second note"); }));

    dispatcher.DispatchEvent(Word(0x91, 64, 90), 0);
    dispatcher.DispatchEvent(Word(0xB2, 7, 100), 12);
    EXPECT_EQ(log.calls, (std::vector<std::string> {"first note", "every", "second note", "cc 7=100@12", "every"}));
}

// Registration does not merge duplicates: two equal records count as two and one event reaches
// both.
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
    // Shared by all instances and across tests, so a test using Counted must leave alive at 0 and
    // failCopy at false for the next one.
    static inline int alive = 0;
    static inline bool failCopy = false;
    std::shared_ptr<int> calls;
    explicit Counted(std::shared_ptr<int> c) : calls(std::move(c)) { ++alive; }
    // Declaring this copy constructor suppresses the implicit move, so moving a Counted also lands
    // here and is counted. The throw comes before the increment because an object whose
    // constructor throws is not destroyed, and alive would otherwise stay one too high.
    Counted(const Counted& other) : calls(other.calls)
    {
        if (failCopy)
            throw std::runtime_error("copy failed");
        ++alive;
    }
    ~Counted() { --alive; }
    // The counter is reached through a shared pointer, so a call on one copy is visible to the
    // test and to the other copies.
    void operator()(const MIDI::MIDIMessage&, uint32_t) const { ++*calls; }
};

// Runs both destruction orders, since a copy that shared its handler with the original would break
// in just one of them.
TEST(MIDIDispatcherTest, CopiesOfARecordAreIndependent)
{
    const MIDI::MIDIMessage message {};
    for (bool destroyOriginal : {true, false}) {
        SCOPED_TRACE(destroyOriginal ? "original destroyed" : "copy destroyed");
        auto calls = std::make_shared<int>(0);
        {
            // Both records live on the heap so that either can be destroyed first while the other
            // goes on being used.
            auto original = std::make_unique<MIDIDispatcher::HandlerRecord>(
                Any, std::any(MIDIDispatcher::MessageHandler(Counted(calls))), 0);
            auto copy = std::make_unique<MIDIDispatcher::HandlerRecord>(*original);
            // Temporaries made while building the records are gone by now, so two live handlers
            // means one per record.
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

// The filter accepts and the kind is a valid one, so the missing handler is the one thing that can
// stop the call. Copying has to cope with the empty std::any as well.
TEST(MIDIDispatcherTest, EmptyHandlerValueStaysEmptyAndIsNotCalled)
{
    MIDIDispatcher::HandlerRecord record(Any, std::any(), 0);
    MIDIDispatcher::HandlerRecord copy(record);
    EXPECT_FALSE(copy.handler.has_value());
    copy.Offer(MIDI::MIDIMessage {}, 0);
}

// AddHandler has to copy the handler it is given. If that copy throws, the exception reaches the
// caller, the record registered earlier must still work and no half-built record may remain.
TEST(MIDIDispatcherTest, FailedCloneLeavesTheListUnchanged)
{
    auto calls = std::make_shared<int>(0);
    MIDIDispatcher dispatcher;
    dispatcher.AddHandler(Any, MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t) { ++*calls; }));
    {
        // Built before failCopy is set, because wrapping Counted in a MessageHandler and then in
        // std::any already copies it.
        const std::any handler {MIDIDispatcher::MessageHandler {Counted(calls)}};
        Counted::failCopy = true;
        EXPECT_THROW(dispatcher.AddHandler(Any, handler, 0), std::runtime_error);
        Counted::failCopy = false;
    }
    EXPECT_EQ(dispatcher.GetHandlerCount(), 1u);
    EXPECT_EQ(Counted::alive, 0);
    dispatcher.DispatchEvent(Word(0x90, 60, 1), 0);
    EXPECT_EQ(*calls, 1);
}

// Dispatch: queues, chunks and timed events.

// One delivery to a message handler: the dispatch that delivered it (1 for the first chunk
// after the push), the event word rebuilt from the message, and the offset inside the chunk.
struct Delivery {
    int chunk;
    uint32_t word;
    uint32_t offset;
    // EXPECT_EQ on vectors of deliveries needs this; the three members are compared in order.
    bool operator==(const Delivery&) const = default;
};

// Lets the test framework print a failed comparison readably. The stream is switched back to
// decimal after the word, or the offset would appear in hexadecimal.
std::ostream& operator<<(std::ostream& out, const Delivery& d)
{
    return out << "{chunk " << d.chunk << ", word 0x" << std::hex << d.word << std::dec << ", offset " << d.offset
               << "}";
}

// A dispatcher with one handler that accepts everything and notes each delivery.
struct Receiver {
    MIDIDispatcher dispatcher;
    std::vector<Delivery> deliveries;
    int chunk = 0;

    // The handler captures this, so a Receiver has to stay where it was constructed; a copy or
    // move would leave the handler writing to the old object.
    Receiver()
    {
        dispatcher.AddHandler(
            Any, MIDIDispatcher::MessageHandler([this](const MIDI::MIDIMessage& m, uint32_t offset) {
                // Type and channel are joined again into the status byte. The low byte comes back
                // as zero, so the result equals the pushed word when that was built by Word.
                deliveries.push_back({chunk, Word(uint8_t(m.type | m.channel), m.data1, m.data2), offset});
            }));
    }

    // The chunk number goes up before the dispatch because the handler reads it during the call;
    // the first dispatch therefore reports chunk 1.
    void Run(int chunks, uint32_t frames = 32)
    {
        for (int i = 0; i < chunks; ++i) {
            ++chunk;
            dispatcher.Dispatch(frames);
        }
    }
};

// Offsets count from the start of the first chunk after the push. The expected chunk is offset /
// frames + 1 and the rest is offset % frames: 70 in chunks of 32 passes two full chunks and lands
// in the third at 6.
TEST(MIDIDispatcherTest, EventIsDeliveredInTheChunkThatHoldsItsOffset)
{
    struct Case {
        uint32_t frames;
        uint32_t offset;
        int chunk;            // dispatches after the push, counting the delivering one
        uint32_t chunkOffset; // offset inside that chunk
    };
    const Case cases[] = {
        {32, 0, 1, 0},  {32, 31, 1, 31},   {32, 32, 2, 0},
        {32, 70, 3, 6}, {32, 882, 28, 18}, // a note deferred by 20 ms at 44100 Hz: ceil(44100 * 0.02) frames
        {17, 70, 5, 2}, {1, 3, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << "-frame chunks, offset " << c.offset);
        Receiver receiver;
        receiver.Run(3, c.frames); // pushed in the middle of a run, not at the start
        // Restarts the numbering at the push, so the earlier three dispatches do not show in the
        // expected chunk.
        receiver.chunk = 0;
        const uint32_t word = Word(0x90, 60, 100);
        ASSERT_TRUE(receiver.dispatcher.PushEvent({word, c.offset}));
        // The five extra chunks would reveal a second delivery of the same event.
        receiver.Run(c.chunk + 5, c.frames);
        EXPECT_EQ(receiver.deliveries, (std::vector<Delivery> {{c.chunk, word, c.chunkOffset}}));
    }
}

// The offsets 5, 3, 3 would be reordered by a sort. Keeping push order means that a handler may
// see an offset smaller than the one before it within a chunk.
TEST(MIDIDispatcherTest, EventsOfOneChunkArriveInPushOrderNotOffsetOrder)
{
    Receiver receiver;
    const uint32_t words[] = {Word(0x90, 60, 1), Word(0x90, 62, 1), Word(0x80, 60, 0)};
    const uint32_t offsets[] = {5, 3, 3};
    receiver.dispatcher.PushEvents(3, words, offsets);
    receiver.Run(1);
    EXPECT_EQ(receiver.deliveries, (std::vector<Delivery> {{1, words[0], 5}, {1, words[1], 3}, {1, words[2], 3}}));
}

// The queue never grows as events arrive: what does not fit is dropped and counted,
// what fits arrives in order. Reserve makes room beforehand.
TEST(MIDIDispatcherTest, AFullQueueDropsAndCountsInsteadOfGrowing)
{
    // A queue of 1024 slots holds 1023 events, so 1023 is full without having dropped anything.
    // Reserving 1500 doubles the slots to 2048, which hold 2047, and pushing 2100 then drops 53.
    struct Case {
        uint32_t reserve; // 0: none; Reserve doubles the 1024 slots until the events fit
        uint32_t pushed;
        uint32_t delivered;
        bool full;
    };
    for (const Case& c : {Case {0, 1000, 1000, false}, Case {0, 1023, 1023, true}, Case {0, 1500, 1023, true},
                          Case {1500, 1500, 1500, false}, Case {1500, 2100, 2047, true}}) {
        SCOPED_TRACE(::testing::Message() << "reserve " << c.reserve << " pushed " << c.pushed);
        Receiver receiver;
        if (c.reserve)
            receiver.dispatcher.Reserve(c.reserve);
        std::vector<uint32_t> words, offsets;
        std::vector<Delivery> expected;
        for (uint32_t i = 0; i < c.pushed; ++i) {
            // Spreads the index over both data bytes, seven bits in each, so that all words
            // differ: 1000 becomes 104 and 7. A dropped or swapped event then shows in the
            // comparison.
            words.push_back(Word(0x90, uint8_t(i & 0x7F), uint8_t(i >> 7)));
            offsets.push_back(i % 32);
            if (i < c.delivered)
                expected.push_back({1, words.back(), offsets.back()});
        }
        receiver.dispatcher.PushEvents(uint32_t(words.size()), words.data(), offsets.data());
        EXPECT_EQ(receiver.dispatcher.GetOverflowCount(), c.pushed - c.delivered);
        // A queue that is exactly full has to refuse one more event and count it, including in the
        // case where the batch itself lost nothing.
        if (c.full) {
            EXPECT_FALSE(receiver.dispatcher.PushEvent({Word(0x80, 1, 0), 0}));
            EXPECT_EQ(receiver.dispatcher.GetOverflowCount(), c.pushed - c.delivered + 1) << "the single push too";
        }
        // The second chunk shows that nothing is left over, and it makes the next delivery chunk
        // 3.
        receiver.Run(2);
        EXPECT_EQ(receiver.deliveries, expected);
        // Emptied, the queue takes events again.
        EXPECT_TRUE(receiver.dispatcher.PushEvent({Word(0x80, 2, 0), 0}));
        receiver.Run(1);
        EXPECT_EQ(receiver.deliveries.back(), (Delivery {3, Word(0x80, 2, 0), 0}));
    }
}

// Events due in a later chunk wait in a list of fixed room (1024 at first); more
// than that at once are dropped and counted, the rest still arrive on time.
TEST(MIDIDispatcherTest, CarriedEventsPastTheirRoomAreCounted)
{
    // Offset 100 shrinks by 32 per chunk (100, 68, 36, 4), so a batch is delivered in the fourth
    // chunk after its push, at offset 4.
    Receiver receiver;
    std::vector<uint32_t> words(1000), offsets(1000, 100);
    for (uint32_t i = 0; i < words.size(); ++i)
        words[i] = Word(0x90, uint8_t(i & 0x7F), uint8_t(i >> 7));
    receiver.dispatcher.PushEvents(uint32_t(words.size()), words.data(), offsets.data());
    receiver.Run(1); // 1000 carried
    receiver.dispatcher.PushEvents(uint32_t(words.size()), words.data(), offsets.data());
    receiver.Run(1); // 1000 carried again, 1000 new: 24 fit
    EXPECT_TRUE(receiver.deliveries.empty());
    EXPECT_EQ(receiver.dispatcher.GetOverflowCount(), 976u);
    // Runs chunks 3 to 5. The first batch is due in chunk 4 and the 24 survivors of the second,
    // pushed one chunk later, in chunk 5.
    receiver.Run(3);
    // An assertion that stops the test, since the two lines after it index up to 1023.
    ASSERT_EQ(receiver.deliveries.size(), 1024u);
    EXPECT_EQ(receiver.deliveries[999], (Delivery {4, words[999], 4}));
    EXPECT_EQ(receiver.deliveries[1023], (Delivery {5, words[23], 4}));
}

// Note 69 must arrive as 440 Hz rather than as a note number, with the offset still taken relative
// to its chunk: 40 is 8 frames into the second chunk of 32.
TEST(MIDIDispatcherTest, NoteOnReachesAFrequencyHandlerInHertz)
{
    MIDIDispatcher dispatcher;
    std::vector<std::pair<float, uint32_t>> calls;
    dispatcher.AddHandler(
        Any,
        std::any(MIDIDispatcher::FrequencyHandler([&](float hz, uint32_t offset) { calls.emplace_back(hz, offset); })),
        MIDIDispatcher::FrequencyKind);
    ASSERT_TRUE(dispatcher.PushEvent({Word(0x90, 69, 100), 40}));
    dispatcher.Dispatch(32);
    dispatcher.Dispatch(32);
    EXPECT_EQ(calls, (std::vector<std::pair<float, uint32_t>> {{440.0f, 8}}));
}

TEST(MIDIDispatcherTest, DispatchSkipsRejectingFiltersSilentKindsAndEmptyFilters)
{
    MIDIDispatcher dispatcher;
    Log log;
    // Each handler keeps its own copy of the name because it outlives this call, while the log is
    // shared by reference.
    auto record = [&](const std::string& name) {
        return MIDIDispatcher::MessageHandler([&log, name](const MIDI::MIDIMessage&, uint32_t) { log.Add(name); });
    };
    dispatcher.AddHandler([](const MIDI::MIDIMessage& m) { return m.type == 0xB0; }, record("controls"));
    dispatcher.AddHandler(Any, std::any(record("silent")), MIDIDispatcher::SilentKind);
    // Registration checks nothing; delivery must still neither throw nor stop at such a record.
    dispatcher.AddHandler(MIDIDispatcher::Filter(), std::any(record("unfiltered")), MIDIDispatcher::MessageKind);
    // Registered last, so its entry proves that dispatch went past the three records before it.
    dispatcher.AddHandler(Any, record("every"));

    ASSERT_TRUE(dispatcher.PushEvent({Word(0x90, 60, 100), 0}));
    EXPECT_NO_THROW(dispatcher.Dispatch(32));
    EXPECT_EQ(log.calls, (std::vector<std::string> {"every"}));
}

// The time picks the chunk and the offset then counts from that chunk's start, not from the time
// itself. Time 31 with offset 4 stays in chunk 1 at 4, and time 100 falls in the chunk starting at
// 96 yet arrives at 0.
TEST(MIDIDispatcherTest, TimedEventsAreInjectedInTheChunkThatHoldsTheirTime)
{
    struct Case {
        uint32_t time;
        uint32_t offset;
        int chunk;
        uint32_t chunkOffset;
    };
    const Case cases[] = {
        {0, 4, 1, 4},   {31, 4, 1, 4}, {32, 4, 2, 4},
        {100, 0, 4, 0}, {0, 40, 2, 8}, // an offset past the chunk is carried like a pushed one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "time " << c.time << ", offset " << c.offset);
        Receiver receiver;
        const uint32_t word = Word(0xB0, 1, 64);
        receiver.dispatcher.AddTimedEvent(word, c.offset, c.time);
        receiver.Run(8);
        EXPECT_EQ(receiver.deliveries, (std::vector<Delivery> {{c.chunk, word, c.chunkOffset}}));
    }
}

TEST(MIDIDispatcherTest, TimedEventsFollowQueuedOnesAndSurviveTheCounterWrap)
{
    Receiver receiver;
    receiver.dispatcher.Dispatch(0xFFFFFFF0u); // the counter is now 16 frames short of wrapping
    const uint32_t timed = Word(0x90, 64, 1), queued = Word(0x90, 60, 1), later = Word(0x90, 67, 1);
    // Added first although it is due last, so the order of adding cannot explain the result. The
    // chunk after next covers frames 0x10 to 0x2F.
    receiver.dispatcher.AddTimedEvent(later, 0, 0x20);
    receiver.dispatcher.AddTimedEvent(timed, 2, 0x05); // after the wrap, inside the next chunk
    // Pushed last and with a larger offset than the timed event, yet delivered before it: within a
    // chunk the queue is served ahead of timed events.
    ASSERT_TRUE(receiver.dispatcher.PushEvent({queued, 9}));
    receiver.Run(2);
    EXPECT_EQ(receiver.deliveries, (std::vector<Delivery> {{1, queued, 9}, {1, timed, 2}, {2, later, 0}}));
}

// A handler that re-posts its event a fixed distance later, placing it on the next chunk's
// start with the remaining distance as offset, must see it again on exactly that frame,
// whatever the chunk lengths.
TEST(MIDIDispatcherTest, AHandlerCanPlaceATimedEventOnAnExactLaterFrame)
{
    MIDIDispatcher dispatcher;
    std::vector<uint32_t> frames; // absolute frames of the deliveries
    dispatcher.AddHandler(Any, MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage& m, uint32_t offset) {
                              const uint32_t frame = dispatcher.GetChunkStart() + offset;
                              frames.push_back(frame);
                              // The second data byte counts down from 3, so the chain ends after
                              // three deliveries.
                              if (m.data2 > 1) {
                                  // The event is timed at the next chunk's start, and the offset
                                  // covers what remains. From frame 5 in a first chunk of 32 that
                                  // is time 32 and offset 855, which together give frame 887.
                                  const uint32_t next = dispatcher.GetChunkStart() + dispatcher.GetChunkFrames();
                                  dispatcher.AddTimedEvent(Word(0x90, m.data1, uint8_t(m.data2 - 1)),
                                                           frame + 882 - next, next);
                              }
                          }));
    ASSERT_TRUE(dispatcher.PushEvent({Word(0x90, 60, 3), 5}));
    // One round of these lengths is 123 frames, so 200 dispatches cover 4098 frames. That leaves
    // room for an unwanted fourth delivery at 2651 to show up.
    const uint32_t lengths[] = {32, 7, 32, 19, 1, 32};
    for (uint32_t i = 0; i < 200; ++i)
        dispatcher.Dispatch(lengths[i % 6]);
    EXPECT_EQ(frames, (std::vector<uint32_t> {5, 887, 1769}));
}

// Several threads push while this one alone dispatches. Order is promised per producer, not
// between producers, so the check follows a separate sequence for each.
TEST(MIDIDispatcherTest, ConcurrentProducersLoseNothingAndKeepTheirOrder)
{
    constexpr int kProducers = 4;
    constexpr uint32_t kPerProducer = 5000;
    Receiver receiver;
    std::atomic<bool> go {false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            // Holds the threads until all have been created, so that their pushes really overlap.
            while (!go.load())
                std::this_thread::yield();
            for (uint32_t i = 0; i < kPerProducer; ++i) {
                // The producer in the channel, its sequence number in the two data bytes; every
                // offset falls inside the next chunk, so each producer's order must hold.
                const uint32_t word = Word(uint8_t(0x90 | p), uint8_t(i >> 7), uint8_t(i & 0x7F));
                // A full queue refuses the event, and the producer offers the same one again.
                // Moving on instead would leave a gap in its sequence.
                while (!receiver.dispatcher.PushEvent({word, i % 32}))
                    std::this_thread::yield();
            }
        });
    }
    go = true;
    const size_t total = size_t(kProducers) * kPerProducer;
    // The spin limit keeps a lost event from turning into an endless loop; the size check after
    // the join then reports it.
    for (int spins = 0; receiver.deliveries.size() < total && spins < 10'000'000; ++spins)
        receiver.Run(1);
    for (std::thread& t : producers)
        t.join();
    // Further chunks after all producers have finished bring out duplicates, which would make the
    // total too large.
    receiver.Run(3);

    ASSERT_EQ(receiver.deliveries.size(), total);
    uint32_t next[kProducers] = {};
    for (const Delivery& d : receiver.deliveries) {
        const int producer = int(d.word >> 24) & 0x0F;
        // Joins the two seven-bit halves again: sequence 4999 travels as 39 and 7, and 39 * 128 +
        // 7 is 4999.
        const uint32_t sequence = (d.word >> 16 & 0xFF) << 7 | (d.word >> 8 & 0xFF);
        ASSERT_EQ(sequence, next[producer]) << "producer " << producer;
        ASSERT_EQ(d.offset, sequence % 32) << "producer " << producer;
        ++next[producer];
    }
}

// VESK_TEST_TMP takes precedence over the framework's temporary folder. The temporary string
// behind c_str() lives until the end of the whole expression, by which time its text has been
// copied.
std::string ScratchPath(const char* name)
{
    const char* folder = std::getenv("VESK_TEST_TMP");
    return std::string(folder ? folder : ::testing::TempDir().c_str()) + "/" + name;
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The dispatcher sits in an inner scope because the log is complete once the destructor has run.
TEST(MIDIDispatcherTest, RecordingLogIsWrittenAtDestruction)
{
    const std::string path = ScratchPath("MIDIDispatcherTest-log.txt");
    {
        MIDIDispatcher dispatcher;
        dispatcher.SetRecordingStream(std::make_unique<std::ofstream>(path));
        dispatcher.Dispatch(32); // nothing to log
        ASSERT_TRUE(dispatcher.PushEvent({Word(0x93, 60, 100), 40}));
        ASSERT_TRUE(dispatcher.PushEvent({Word(0xB0, 7, 0), 0}));
        // Switched on after both pushes, and both still appear in the log: recording looks at
        // events when a chunk takes them up, not when they are pushed.
        dispatcher.SetRecording(true);
        dispatcher.Dispatch(32);
        dispatcher.Dispatch(32);
        // The event pushed after this must not appear in the file.
        dispatcher.SetRecording(false);
        ASSERT_TRUE(dispatcher.PushEvent({Word(0x80, 60, 0), 0}));
        dispatcher.Dispatch(32);
    }
    // Each take-up is logged, the carried note once per chunk it passes through.
    EXPECT_EQ(ReadAll(path),
              "total:\t32\tdelta:\t40\ttot+del:\t72\tstatus:\t0X90\tchannel:\t 0X3\tbyte1:\t0X3C\tbyte2:\t0X64\n"
              "total:\t32\tdelta:\t0\ttot+del:\t32\tstatus:\t0XB0\tchannel:\t0X00\tbyte1:\t 0X7\tbyte2:\t0X00\n"
              "total:\t64\tdelta:\t8\ttot+del:\t72\tstatus:\t0X90\tchannel:\t 0X3\tbyte1:\t0X3C\tbyte2:\t0X64");
    std::remove(path.c_str());
}

// A stream alone does not start recording; without SetRecording(true) a delivered event leaves the
// file empty.
TEST(MIDIDispatcherTest, NothingIsWrittenWithoutRecording)
{
    const std::string path = ScratchPath("MIDIDispatcherTest-empty-log.txt");
    {
        MIDIDispatcher dispatcher;
        dispatcher.SetRecordingStream(std::make_unique<std::ofstream>(path));
        ASSERT_TRUE(dispatcher.PushEvent({Word(0x90, 60, 100), 0}));
        dispatcher.Dispatch(32);
    }
    EXPECT_EQ(ReadAll(path), "");
    std::remove(path.c_str());
}

} // namespace
