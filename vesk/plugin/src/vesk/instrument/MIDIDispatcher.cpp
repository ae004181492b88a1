#include "vesk/instrument/MIDIDispatcher.h"

#include <cmath>

namespace Instrument {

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

void MIDIDispatcher::ClearHandlers() { handlers_.clear(); }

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
