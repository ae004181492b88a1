/*
 * Wraps one backend port as a stream that is null while closed, and shares each batch of input
 * events among several readers. ReadEvents unpacks the backend's messages into a buffer and copies
 * that buffer to each caller.
 */
#include "standalone/devices/MIDIDevice.h"

#include <algorithm>

namespace Velmar {

MIDIDevice::MIDIDevice(Platform::Midi::Backend& backend, bool isInput, int32_t portId)
    : backend_(backend), isInput_(isInput), portId_(portId)
{
    readers_.reserve(kReaders);
    events_.reserve(kMaxEvents);
}

MIDIDevice::~MIDIDevice()
{
    Close();
}

bool MIDIDevice::Open()
{
    if (stream_)
        return false;
    stream_ = isInput_ ? backend_.OpenInput(portId_) : backend_.OpenOutput(portId_);
    // Only channel messages reach the synthesizer; system bytes would be packed as if
    // they were some channel's.
    if (stream_ && isInput_)
        backend_.SetFilter(stream_, Platform::Midi::kFilterSystem);
    return stream_ != nullptr;
}

void MIDIDevice::Close()
{
    if (!stream_)
        return;
    backend_.Close(stream_);
    stream_ = nullptr;
}

void MIDIDevice::ReadEvents(std::vector<MIDIEventRecord>& events, const void* reader)
{
    if (!isInput_ || !stream_)
        return;
    // A reader seen again marks a new block: after A and B have read, A's next call fetches afresh
    // and B then gets that same batch.
    const bool known = std::find(readers_.begin(), readers_.end(), reader) != readers_.end();
    if (known || readers_.empty()) {
        readers_.clear();
        events_.clear();
        Platform::Midi::Event batch[kMaxEvents];
        // A negative result counts as no events.
        const int got = std::max(0, backend_.Read(stream_, batch, kMaxEvents));
        for (int i = 0; i < got; ++i) {
            // For example, 0x403C91 unpacks to channel 1, status 0x90, data1 0x3C and data2 0x40.
            const uint32_t m = batch[i].message;
            MIDIEventRecord record;
            record.channel = static_cast<uint8_t>(m & 0x0F);
            record.status = static_cast<uint8_t>(m & 0xF0);
            record.data1 = static_cast<uint8_t>(m >> 8);
            record.data2 = static_cast<uint8_t>(m >> 16);
            events_.push_back(record);
        }
    }
    events.assign(events_.begin(), events_.end());
    readers_.push_back(reader);
}

} // namespace Velmar
