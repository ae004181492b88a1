#pragma once

#include "vesk/instrument/MIDIMessage.h"

#include <any>
#include <cstdint>
#include <functional>
#include <vector>

namespace Instrument {

// The synthesizer's MIDI handler list: each registered record pairs a filter with a handler
// whose signature its kind names, and every message is offered to every record in registration
// order. The list has no lock: registration and clearing happen only while the product transform
// is configured, never during delivery.
class MIDIDispatcher {
public:
    using Filter = std::function<bool(const MIDI::MIDIMessage&)>;
    // Handler function types by kind; the last argument is the frame offset inside the block.
    using MessageHandler = std::function<void(const MIDI::MIDIMessage&, uint32_t)>;        // kind 0
    using FrequencyHandler = std::function<void(float, uint32_t)>;                         // kind 1
    using DataByteHandler = std::function<void(uint32_t, uint32_t)>;                       // kind 3
    using TwoDataBytesHandler = std::function<void(uint32_t, uint32_t, uint32_t)>;         // kind 4

    enum Kind : int32_t {
        MessageKind = 0,
        FrequencyKind = 1,  // the first data byte as an equal-tempered frequency in Hz
        SilentKind = 2,     // never called, as is every kind outside 0-4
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
    std::vector<HandlerRecord> handlers_;
};

} // namespace Instrument
