#include "vesk/instrument/MIDIDispatcher.h"

#include "kvbase/util/MIDIEventLog.h"

#include <cmath>
#include <fstream>

namespace Instrument {

namespace {
// The queues never grow while events flow: a full main queue refuses. The temporary queue
// takes a chunk's carried, queued and timed events at once, so it has room for all three.
constexpr uint32_t kQueueSlots = 1024;
constexpr size_t kListReserve = 1024;
constexpr uint32_t kTempSlots = 3 * (kQueueSlots - 1) + 1;
} // namespace

MIDIDispatcher::HandlerRecord::HandlerRecord(const Filter& filter, const std::any& handler, int32_t kind)
    : filter(filter), handler(handler), kind(kind)
{
}

MIDIDispatcher::HandlerRecord::HandlerRecord(const HandlerRecord& other)
    : filter(other.filter), handler(other.handler), kind(other.kind)
{
}

MIDIDispatcher::HandlerRecord& MIDIDispatcher::HandlerRecord::operator=(const HandlerRecord& other)
{
    if (this != &other) {
        // Both clones first, so that a failed clone leaves this record whole.
        Filter newFilter = other.filter;
        std::any newHandler = other.handler;
        handler = std::move(newHandler);
        filter = std::move(newFilter);
        kind = other.kind;
    }
    return *this;
}

MIDIDispatcher::HandlerRecord::~HandlerRecord()
{
    handler.reset();
    filter = nullptr;
}

float MIDIDispatcher::NoteFrequency(uint32_t note)
{
    return float(8.175798915643707 * std::pow(2.0, double(note) * 0.08333333333333333));
}

void MIDIDispatcher::HandlerRecord::Offer(const MIDI::MIDIMessage& message, uint32_t offset) const
{
    if (!filter || !filter(message))
        return;
    switch (kind) {
    case MessageKind:
        if (const auto* call = std::any_cast<MessageHandler>(&handler); call && *call)
            (*call)(message, offset);
        break;
    case FrequencyKind:
        if (const auto* call = std::any_cast<FrequencyHandler>(&handler); call && *call)
            (*call)(NoteFrequency(message.data1), offset);
        break;
    case DataByteKind:
        if (const auto* call = std::any_cast<DataByteHandler>(&handler); call && *call)
            (*call)(message.data1, offset);
        break;
    case TwoDataBytesKind:
        if (const auto* call = std::any_cast<TwoDataBytesHandler>(&handler); call && *call)
            (*call)(message.data1, message.data2, offset);
        break;
    default:
        break;
    }
}

void MIDIDispatcher::AddHandler(const Filter& filter, const std::any& handler, int32_t kind)
{
    HandlerRecord record(filter, handler, kind);
    handlers_.push_back(record);
}

void MIDIDispatcher::AddHandler(const Filter& filter, MessageHandler handler)
{
    AddHandler(filter, std::any(std::move(handler)), MessageKind);
}

void MIDIDispatcher::AddHandler(const Filter& filter, TwoDataBytesHandler handler)
{
    AddHandler(filter, std::any(std::move(handler)), TwoDataBytesKind);
}

void MIDIDispatcher::ClearHandlers()
{
    handlers_.clear();
}

MIDIDispatcher::MIDIDispatcher()
    : mainQueue_("MIDI event FIFO", kQueueSlots, false), tempQueue_("Temp MIDI event FIFO", kTempSlots, false)
{
    timedEvents_.reserve(kListReserve);
    carried_.reserve(kListReserve);
    log_.reserve(kListReserve);
}

MIDIDispatcher::~MIDIDispatcher()
{
    if (!recordingStream_)
        return;
    try {
        WriteLog();
    } catch (...) {
        // A log lost for want of memory is not worth ending the program for.
    }
    log_.clear();
    if (recordingStream_->is_open())
        recordingStream_->close();
}

void MIDIDispatcher::SetRecordingStream(std::unique_ptr<std::ofstream> stream)
{
    recordingStream_ = std::move(stream);
}

void MIDIDispatcher::WriteLog()
{
    bool first = true;
    for (const LoggedEvent& entry : log_) {
        const uint8_t status = uint8_t(entry.word >> 24);
        std::ostream& out = *recordingStream_;
        if (!first)
            out << "\n";
        first = false;
        out << "total:\t" << entry.counter << "\tdelta:\t" << entry.offset << "\ttot+del:\t"
            << uint64_t(entry.counter) + entry.offset << "\tstatus:\t";
        MIDI::WriteLogByte(out, uint8_t(status & 0xF0));
        out << "\tchannel:\t";
        MIDI::WriteLogByte(out, uint8_t(status & 0x0F));
        out << "\tbyte1:\t";
        MIDI::WriteLogByte(out, uint8_t(entry.word >> 16));
        out << "\tbyte2:\t";
        MIDI::WriteLogByte(out, uint8_t(entry.word >> 8));
    }
}

bool MIDIDispatcher::PushEvent(EventFIFO& queue, const MIDIEvent& event)
{
    return queue.Push(event);
}

checked_value<MIDIDispatcher::MIDIEvent> MIDIDispatcher::PopEvent(EventFIFO& queue)
{
    MIDIEvent event;
    if (!queue.Pop(event))
        return {};
    return event;
}

void MIDIDispatcher::PushEvents(uint32_t count, const uint32_t* words, const uint32_t* offsets)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (!PushEvent(mainQueue_, MIDIEvent {words[i], offsets[i]})) {
            overflow_.fetch_add(count - i, std::memory_order_relaxed);
            return;
        }
    }
}

void MIDIDispatcher::Reserve(uint32_t events)
{
    mainQueue_.Reserve(events);
    carried_.reserve(events);
    // Everything one chunk may hold at once: carried, queued and timed events.
    tempQueue_.Reserve(uint32_t(carried_.capacity()) + (mainQueue_.Capacity() - 1) + uint32_t(timedEvents_.capacity()));
}

bool MIDIDispatcher::PushEvent(const MIDIEvent& event)
{
    return Keep(PushEvent(mainQueue_, event));
}

bool MIDIDispatcher::Keep(bool stored)
{
    if (!stored)
        overflow_.fetch_add(1, std::memory_order_relaxed);
    return stored;
}

void MIDIDispatcher::AddTimedEvent(uint32_t word, uint32_t offset, uint32_t time)
{
    timedEvents_.push_back(TimedEvent {word, offset, time});
}

void MIDIDispatcher::Dispatch(uint32_t frames)
{
    chunkFrames_ = frames;
    // Events carried from earlier chunks were queued before anything still in the main queue.
    // This thread alone pushes into the temporary queue, so these pushes never wait.
    for (const MIDIEvent& event : carried_)
        Keep(PushEvent(tempQueue_, event));
    carried_.clear();

    // This thread is the only popper of both queues, so a Pop that answers false means the
    // queue is empty or, for a moment, that Reserve holds its read side: either way nothing
    // more comes this chunk, and what is left waits for the next. At most one queue's worth a
    // chunk, so that producers pushing all the while cannot overfill the temporary queue.
    for (uint32_t taken = mainQueue_.Capacity() - 1; taken > 0; --taken) {
        const checked_value<MIDIEvent> event = PopEvent(mainQueue_);
        if (!event || !Keep(PushEvent(tempQueue_, *event)))
            break;
    }

    // Times due in [counter, counter + frames - 1], counted so that the range may wrap.
    for (auto timed = timedEvents_.begin(); timed != timedEvents_.end();) {
        if (timed->time - counter_ < frames) {
            Keep(PushEvent(tempQueue_, MIDIEvent {timed->word, timed->offset}));
            timed = timedEvents_.erase(timed);
        } else {
            ++timed;
        }
    }

    const bool recording = recording_.load(std::memory_order_relaxed);
    for (;;) {
        const checked_value<MIDIEvent> popped = PopEvent(tempQueue_);
        if (!popped)
            break;
        MIDIEvent event = *popped;
        if (recording)
            log_.push_back(LoggedEvent {event.word, event.offset, counter_});
        if (event.offset >= frames) {
            // Kept here rather than pushed back into the main queue, whose write lock a
            // producer on another thread may hold; never past the list's reserve.
            event.offset -= frames;
            if (Keep(carried_.size() < carried_.capacity()))
                carried_.push_back(event);
            continue;
        }
        DispatchEvent(event.word, event.offset);
    }

    counter_ += frames;
}

void MIDIDispatcher::DispatchEvent(uint32_t eventWord, uint32_t offset) const
{
    const uint8_t status = uint8_t(eventWord >> 24);
    MIDI::MIDIMessage message;
    message.channel = uint8_t(status & 0x0F);
    message.type = uint8_t(status & 0xF0);
    message.data1 = uint8_t(eventWord >> 16);
    message.data2 = uint8_t(eventWord >> 8);
    for (const HandlerRecord& record : handlers_)
        record.Offer(message, offset);
}

} // namespace Instrument
