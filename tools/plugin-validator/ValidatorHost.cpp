/*
 * Drives one plug-in instance through its single entry point and records what it calls back. The
 * constructor hands over this object's address and the place for the instance pointer, which later
 * calls pass back in. Block, Midi and State pack their arguments into records that live on the
 * caller's side, and Save builds on State. Callbacks may come from several threads, so the event
 * list is touched only under the mutex.
 */
#include "ValidatorHost.h"

#include "Session.h"

#include <cstring>
#include <utility>

namespace Validator {

Instance::Instance(PluginCoreCallbackFn entry, float sampleRate, bool quiet) : entry_(entry), quiet_(quiet)
{
    // The record holds the addresses of this object and of slot_, so the object must stay where it
    // is. Members are already initialized, so a callback made during creation can be recorded.
    KvCreationRecord record = PluginHost::MakeCreationRecord(&HostCallback, this, "vesk-validate", 2, &slot_,
                                                             sampleRate);
    creationStatus_ = entry_(kPluginMagic, kOpcodeCreate, 0, nullptr, &record);
}

Instance::~Instance()
{
    // slot_ stays null when creation gave no instance, and then there is nothing to destroy.
    if (slot_ != nullptr)
        entry_(kPluginMagic, kOpcodeDestroy, 0, slot_, nullptr);
}

int32_t Instance::HostCallback(int32_t /*magic*/, uint32_t opcode, uint32_t index, void* reference, void* args)
{
    auto* self = static_cast<Instance*>(reference);
    // The time is taken before the lock, so waiting does not shift it; with several threads, list
    // order can therefore differ from time order.
    HostEvent event {opcode, index, 0, {}, std::chrono::steady_clock::now()};
    if (args != nullptr && (opcode == kHostLatency || opcode == kHostCall14 || opcode == kHostMessage))
        std::memcpy(&event.word, args, 4);
    if (args != nullptr && opcode == kHostParameter)
        std::memcpy(&event.gesture, args, sizeof event.gesture);
    // Answered before the quiet return, so quiet instances get the zeroed 12 bytes too.
    if (opcode == kHostStart && args != nullptr)
        std::memset(args, 0, 12);
    if (self->quiet_)
        return 0;
    const std::lock_guard lock(self->mutex_);
    self->events_.push_back(event);
    return 0;
}

bool Instance::BringInScene(const PluginHost::Scene& scene, std::string& error)
{
    std::vector<uint8_t> chunk;
    bool confirmed = false;
    return PluginHost::BringInScene(entry_, slot_, scene, chunk, confirmed, error);
}

void Instance::Start()
{
    Call(kOpcodeStart, 0, nullptr);
    uint32_t active[2] = {1, 0};
    Call(kOpcodeSetActive, 1, active);
}

int32_t Instance::Block(float* left, float* right, uint32_t frames)
{
    // Channels, transport and block live on this stack frame, so their pointers hold only during
    // the call. Each block gets a fresh transport, with no position carried over from the last.
    float* channels[2] = {left, right};
    KvTransport transport {};
    transport.tempo = 120.0;
    transport.playState = 1;
    KvBlockRecord block {};
    block.frames = frames;
    block.channels = channels;
    block.transport = &transport;
    return Call(kOpcodeProcessBlock, 0, &block);
}

int32_t Instance::Midi(const std::vector<uint32_t>& events, const std::vector<uint32_t>& offsets)
{
    // Only the event count is passed, so offsets needs at least as many entries as events.
    KvMIDIRecord midi {static_cast<uint32_t>(events.size()), 0, events.data(), offsets.data()};
    return Call(kOpcodeQueueMIDI, 0, &midi);
}

int32_t Instance::State(uint32_t subOperation, std::vector<uint8_t>& bytes, KvStateRecord& out, float tolerance)
{
    // Clearing first lets a caller reuse one record without an old failed or match value showing
    // through. Afterwards out.data points into bytes and goes stale if that vector reallocates.
    out = KvStateRecord {};
    out.subOperation = subOperation;
    out.size = static_cast<uint32_t>(bytes.size());
    out.data = bytes.empty() ? nullptr : bytes.data();
    out.tolerance = tolerance;
    return Call(kOpcodeState, 1, &out);
}

std::vector<uint8_t> Instance::Save(int32_t& status)
{
    std::vector<uint8_t> none;
    KvStateRecord record {};
    // Two steps: an empty buffer asks for the size, then a buffer of that size is filled. The
    // bytes count only when status ends as kPluginOk; a set failed flag becomes -1.
    status = State(kStateSize, none, record);
    std::vector<uint8_t> bytes(record.size);
    if (status == kPluginOk)
        status = State(kStateWriteFull, bytes, record);
    if (status == kPluginOk && record.failed != 0)
        status = -1;
    return bytes;
}

std::vector<HostEvent> Instance::TakeEvents()
{
    const std::lock_guard lock(mutex_);
    // Swaps in an empty list under the lock, so each event is handed out once.
    return std::exchange(events_, {});
}

} // namespace Validator
