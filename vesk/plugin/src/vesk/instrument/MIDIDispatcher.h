#pragma once

#include "vesk/instrument/MIDIMessage.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/threads/FIFO.h"
#include "kvbase/util/threads/RealTime.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

namespace Instrument {

// Carries MIDI events from producers to the synthesizer's handlers on the audio thread, with
// sample accuracy inside each chunk. Producers push events with an offset in frames from the
// start of the next chunk; each chunk Dispatch delivers those that fall inside it and carries
// the others forward with their offset reduced by the chunk length.
//
// The handler list: each registered record pairs a filter with a handler whose signature its
// kind names, and every message is offered to every record in registration order. The list has
// no lock: registration and clearing happen only while the product transform is configured,
// never during delivery.
class MIDIDispatcher {
public:
    // An event word (status << 24 | data1 << 16 | data2 << 8) and its offset in frames from the
    // start of the next chunk to be dispatched.
    struct MIDIEvent {
        uint32_t word = 0;
        uint32_t offset = 0;
    };

    using Filter = std::function<bool(const MIDI::MIDIMessage&)>;
    // Handler function types by kind; the last argument is the frame offset inside the block.
    using MessageHandler = std::function<void(const MIDI::MIDIMessage&, uint32_t)>; // kind 0
    using FrequencyHandler = std::function<void(float, uint32_t)>;                  // kind 1
    using DataByteHandler = std::function<void(uint32_t, uint32_t)>;                // kind 3
    using TwoDataBytesHandler = std::function<void(uint32_t, uint32_t, uint32_t)>;  // kind 4

    enum Kind : int32_t {
        MessageKind = 0,
        FrequencyKind = 1, // the first data byte as an equal-tempered frequency in Hz
        SilentKind = 2,    // never called, as is every kind outside 0-4
        DataByteKind = 3,
        TwoDataBytesKind = 4,
    };

    class HandlerRecord {
    public:
        // Copies the filter and clones the object the handler value holds (none when empty).
        HandlerRecord(const Filter& filter, const std::any& handler, int32_t kind);
        // An independent copy: its own filter and its own clone of the handler object.
        HandlerRecord(const HandlerRecord& other);
        HandlerRecord& operator=(const HandlerRecord& other);
        // Deletes the handler object, then the filter.
        ~HandlerRecord();

        // Asks the filter and, when it accepts, calls the handler as the kind prescribes.
        // A handler value that does not hold the kind's function type, or holds an empty one,
        // is not called. Audio thread; real-time safe when the filter and handler are.
        void Offer(const MIDI::MIDIMessage& message, uint32_t offset) const;

        Filter filter;
        std::any handler;
        int32_t kind;
    };

    MIDIDispatcher();
    // Writes the recording log to the recording stream, when one is set. Owning thread.
    ~MIDIDispatcher();

    MIDIDispatcher(const MIDIDispatcher&) = delete;
    MIDIDispatcher& operator=(const MIDIDispatcher&) = delete;

    // Room for events pending at once in the queues and the carried list; nothing grows
    // them otherwise. Not while events are dispatched; allocates.
    void Reserve(uint32_t events);
    // Appends the pairs (words[i], offsets[i]) in order; stops at the first that does not fit
    // (the queue holds what Reserve made room for, 1023 events at first) and counts it and the
    // rest as overflow. Any thread; real-time safe: never allocates, and waits only for another
    // producer pushing at the same time.
    void PushEvents(uint32_t count, const uint32_t* words, const uint32_t* offsets);
    // Appends one event; false (and counted) when the queue is full. Any thread; as PushEvents.
    bool PushEvent(const MIDIEvent& event);
    // Events dropped since construction because a queue or the carried list was full. Any
    // thread; real-time safe.
    uint64_t GetOverflowCount() const { return overflow_.load(std::memory_order_relaxed); }

    // Delivers the events that fall inside a chunk of the given length and carries the rest to
    // the next one. Audio thread, once per chunk; allocates nothing unless the recording log
    // passes its reserve: events that find the carried list full are dropped and counted.
    // Carried events stay on this thread (they are not pushed back into the producers' queue),
    // so Dispatch never waits for a producer's lock.
    void Dispatch(uint32_t frames) KV_REALTIME;

    // Queues an event to be injected, with its offset, into the chunk that contains frame
    // `time` of the chunk counter. Audio thread (or before processing starts); allocates only
    // past the list's reserve.
    void AddTimedEvent(uint32_t word, uint32_t offset, uint32_t time);
    // While handlers run: the chunk counter at the start of the chunk being delivered, and its
    // length, so that a handler can place a timed event on an exact later frame. Audio thread.
    uint32_t GetChunkStart() const { return counter_; }
    uint32_t GetChunkFrames() const { return chunkFrames_; }

    // Switches the recording of every event Dispatch takes up on or off. Any thread; real-time
    // safe.
    void SetRecording(bool on) { recording_.store(on, std::memory_order_relaxed); }
    // The file the recording log is written to when the dispatcher is destroyed. Configuring
    // thread, while Dispatch is not running; not real-time safe.
    void SetRecordingStream(std::unique_ptr<std::ofstream> stream);

    // Frequency in Hz of a note number, as kind-1 handlers receive it: 69 gives 440.
    static float NoteFrequency(uint32_t note);

    // Appends a record; nothing is checked and an equal record may already be there. When
    // cloning the handler throws, the list is unchanged. Configuring thread only.
    void AddHandler(const Filter& filter, const std::any& handler, int32_t kind);
    // Kind-0 and kind-4 registration of a function object. Configuring thread only.
    void AddHandler(const Filter& filter, MessageHandler handler);
    void AddHandler(const Filter& filter, TwoDataBytesHandler handler);

    // Destroys every record. Configuring thread only.
    void ClearHandlers();

    size_t GetHandlerCount() const { return handlers_.size(); }

    // Offers one event (status << 24 | data1 << 16 | data2 << 8) at a frame offset to every
    // record in registration order. Audio thread; real-time safe when the handlers are.
    void DispatchEvent(uint32_t eventWord, uint32_t offset) const;

private:
    using EventFIFO = Util::FIFO<MIDIEvent>;

    struct TimedEvent {
        uint32_t word;
        uint32_t offset;
        uint32_t time;
    };
    struct LoggedEvent {
        uint32_t word;
        uint32_t offset;
        uint32_t counter; // the chunk counter when Dispatch took the event up
    };

    static bool PushEvent(EventFIFO& queue, const MIDIEvent& event);
    static checked_value<MIDIEvent> PopEvent(EventFIFO& queue);
    // Counts an event that found no room; passes stored on. Real-time safe.
    bool Keep(bool stored);
    void WriteLog();

    std::vector<HandlerRecord> handlers_;
    EventFIFO mainQueue_;
    EventFIFO tempQueue_;
    uint32_t counter_ = 0;           // frames dispatched since construction; wraps
    uint32_t chunkFrames_ = 0;       // length of the chunk being dispatched
    std::vector<MIDIEvent> carried_; // audio thread only: events due in a later chunk, in order
    std::atomic<uint64_t> overflow_ {0};
    std::vector<TimedEvent> timedEvents_;
    std::atomic<bool> recording_ {false};
    std::vector<LoggedEvent> log_;
    std::unique_ptr<std::ofstream> recordingStream_;
};

} // namespace Instrument
