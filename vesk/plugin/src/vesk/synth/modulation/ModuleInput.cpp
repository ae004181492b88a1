/*
 * Mixes up to three source lists into one input's channel buffers and hands each written channel
 * to a consumer. A UI-side connection change updates label, flag and range at once, while the
 * source list travels through a queue and takes effect when the audio side next runs Process or
 * ApplyPending. Replaced lists travel back through a second queue and are released by a later
 * UI-side call. Process keeps a fixed order: pending changes, clearing, slots in ascending order,
 * consumer.
 */
#include "vesk/synth/modulation/ModuleInput.h"

#include "vesk/instrument/WideLoops.h"

#include <algorithm>

namespace DSP::Vesk {

namespace {

VESK_WIDE_LOOPS void Scale(uint32_t frames, const float* in, float amount, float* out) KV_REALTIME
{
    for (uint32_t i = 0; i < frames; ++i)
        out[i] = in[i] * amount;
}

// A slot's scaled values into what the slots before it made, by the operation's code.
VESK_WIDE_LOOPS void Combine(int32_t code, uint32_t frames, const float* scaled, float* out) KV_REALTIME
{
    // With 0.25 in out and 0.4 scaled, code 0 gives 0.65, 1 gives 0.1, 2 gives 0.4 and 3 gives
    // 0.25. Other codes leave out unchanged.
    switch (code) {
    case 0:
        for (uint32_t i = 0; i < frames; ++i)
            out[i] += scaled[i];
        break;
    case 1:
        for (uint32_t i = 0; i < frames; ++i)
            out[i] *= scaled[i];
        break;
    case 2:
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = std::max(scaled[i], out[i]);
        break;
    case 3:
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = std::min(scaled[i], out[i]);
        break;
    default:
        break;
    }
}

} // namespace

ModuleInput::ModuleInput(uint32_t channelCount, uint32_t bufferLength)
    : pending_(kPendingCapacity + 1), retired_(kPendingCapacity + kSlotCount + 2), scratch_(bufferLength, 0.0f)
{
    channels_.reserve(channelCount);
    for (uint32_t c = 0; c < channelCount; ++c) {
        auto buffer = std::make_shared<ModBuffer>(bufferLength);
        buffer->valid = false;
        channels_.push_back(std::move(buffer));
    }
    deferred_.reserve(kSlotCount * 2);
}

void ModuleInput::Connect(uint32_t slot, ModBufferList sources, const ConnectionMessage& message)
{
    if (slot >= kSlotCount)
        return;
    Slot& s = slots_[slot];
    s.label = message.label;
    s.connected.store(true, std::memory_order_relaxed);
    s.sourceMin = message.min;
    s.sourceMax = message.max;
    // The list is allocated here, so the audio side only moves a pointer. Reconnecting a used slot
    // needs no Disconnect first, since TakeUp retires the list it replaces.
    Post({slot, kConnect, std::make_shared<const ModBufferList>(std::move(sources))});
    UpdateRange();
}

void ModuleInput::Disconnect(uint32_t slot)
{
    if (slot >= kSlotCount)
        return;
    Slot& s = slots_[slot];
    s.label = String();
    s.connected.store(false, std::memory_order_relaxed);
    // The buffers are cleared where they are written: by the next evaluation, or
    // by the router's commit for an input that leaves the evaluation order.
    Post({slot, kDisconnect, nullptr});
    UpdateRange();
}

void ModuleInput::SetOperation(uint32_t slot, int32_t code)
{
    if (slot >= kSlotCount)
        return;
    slots_[slot].operation.store(code, std::memory_order_relaxed);
    UpdateRange();
}

void ModuleInput::SetAmount(uint32_t slot, float amount)
{
    if (slot >= kSlotCount)
        return;
    slots_[slot].amount.store(amount, std::memory_order_relaxed);
    UpdateRange();
}

void ModuleInput::Post(Change change)
{
    // Emptying the retired queue first gives TakeUp room again. The call also flushes older
    // deferred changes, and this one joins behind them.
    ReleaseRetired();
    deferred_.push_back(std::move(change));
    FlushDeferred();
}

void ModuleInput::FlushDeferred()
{
    size_t moved = 0;
    // Stops at the first refused push, so the remainder keeps its order and a later change can't
    // overtake an earlier one.
    while (moved < deferred_.size() && pending_.Push(deferred_[moved]))
        ++moved;
    deferred_.erase(deferred_.begin(), deferred_.begin() + long(moved));
}

void ModuleInput::ReleaseRetired()
{
    std::shared_ptr<const ModBufferList> list;
    while (retired_.Pop(list))
        list.reset();
    FlushDeferred();
}

void ModuleInput::UpdateRange()
{
    bool any = false;
    float low = 0.0f, high = 0.0f;
    for (const Slot& s : slots_) {
        if (!s.connected.load(std::memory_order_relaxed))
            continue;
        // Only the amount's sign counts.
        const float sign = s.amount.load(std::memory_order_relaxed) >= 0.0f ? 1.0f : -1.0f;
        // A negative amount mirrors the range: 0 to 1 with amount -0.5 becomes -1 to 0, not -0.5
        // to 0.
        const float a = s.sourceMin * sign, b = s.sourceMax * sign;
        if (!any) {
            low = std::min(a, b);
            high = std::max(a, b);
            any = true;
        } else {
            low = std::min({low, a, b});
            high = std::max({high, a, b});
        }
    }
    // With nothing connected, both ends are stored as 0.
    rangeMin_.store(low, std::memory_order_relaxed);
    rangeMax_.store(high, std::memory_order_relaxed);
}

bool ModuleInput::TakeUp(Change& change) KV_REALTIME
{
    Slot& s = slots_[change.slot];
    if (s.sources) {
        // Room is checked before anything changes. With a full queue the change stays at the front
        // of pending_ for the next call, because dropping the old list here could free memory on
        // the audio thread.
        if (!retired_.HasRoom(1))
            return false;
        std::shared_ptr<const ModBufferList> old = std::move(s.sources);
        retired_.Push(old);
    }
    s.sources = change.kind == kConnect ? std::move(change.sources) : nullptr;
    return true;
}

void ModuleInput::ApplyPending() KV_REALTIME
{
    while (Change* change = pending_.Front()) {
        if (!TakeUp(*change))
            break;
        // TakeUp has already moved the list out, so the popped change holds none when it is
        // destroyed.
        Change done;
        pending_.Pop(done);
    }
    for (const Slot& s : slots_)
        if (s.sources)
            return;
    ClearWrittenChannels();
}

void ModuleInput::ClearWrittenChannels() KV_REALTIME
{
    if (!written_)
        return;
    for (const ModBufferHandle& channel : channels_) {
        if (channel->valid) {
            std::fill(channel->values.begin(), channel->values.end(), 0.0f);
            channel->valid = false;
        }
    }
    written_ = false;
}

void ModuleInput::Process(uint32_t frames) KV_REALTIME
{
    ApplyPending();
    ClearWrittenChannels();
    const uint32_t channelCount = uint32_t(channels_.size());
    const size_t length = scratch_.size();
    frames = std::min<uint32_t>(frames, uint32_t(length));
    for (uint32_t k = 0; k < kSlotCount; ++k) {
        const std::shared_ptr<const ModBufferList>& list = slots_[k].sources;
        if (!list)
            continue;
        // Slot k combines with the code stored on slot k - 1.
        const int32_t code = slots_[k == 0 ? 0 : k - 1].operation.load(std::memory_order_relaxed);
        const float amount = slots_[k].amount.load(std::memory_order_relaxed);
        const size_t sourceCount = list->size();
        for (uint32_t c = 0; c < channelCount; ++c) {
            // The gate applies only to inputs with several channels. A channel it refuses stays
            // cleared and unmarked, so the consumer skips it too.
            if (channelCount > 1 && gate_ && !gate_(c))
                continue;
            // A single source buffer feeds every channel. Otherwise they pair up by index: with 4
            // buffers and 8 channels, the last four get nothing from this slot.
            const size_t index = sourceCount == 1 ? 0 : c;
            if (index >= sourceCount)
                continue;
            const ModBuffer* source = (*list)[index].get();
            if (!source || !source->valid)
                continue;
            ModBuffer& channel = *channels_[c];
            if (source->values.size() != channel.values.size())
                return;
            float* out = channel.values.data();
            const float* in = source->values.data();
            // The first slot to reach a cleared channel overwrites it whatever the code; later
            // ones combine. Slot 0 giving 0.25 and slot 1 giving 0.4, with code 0 on slot 0, end
            // at 0.65.
            if (!channel.valid) {
                if (source->values.size() != frames)
                    std::fill(channel.values.begin(), channel.values.end(), 0.0f);
                Scale(frames, in, amount, out);
                channel.valid = true;
                written_ = true;
                continue;
            }
            if (length != frames)
                std::fill(scratch_.begin(), scratch_.end(), 0.0f);
            float* scaled = scratch_.data();
            Scale(frames, in, amount, scaled);
            Combine(code, frames, scaled, out);
        }
    }
    // The consumer waits for the slot loop to end, so it sees the finished mix and not partial
    // results.
    if (!consumer_ || !written_)
        return;
    const float low = GetRangeMin(), high = GetRangeMax();
    for (const ModBufferHandle& channel : channels_)
        if (channel->valid)
            consumer_(low, high, channel, frames);
}

String ModuleInput::GetSlotLabel(uint32_t slot) const
{
    return slot < kSlotCount ? slots_[slot].label : String();
}

int32_t ModuleInput::GetSlotOperation(uint32_t slot) const
{
    return slot < kSlotCount ? slots_[slot].operation.load(std::memory_order_relaxed) : 0;
}

// An out-of-range slot reads like an untouched one, with amount 1.
float ModuleInput::GetSlotAmount(uint32_t slot) const
{
    return slot < kSlotCount ? slots_[slot].amount.load(std::memory_order_relaxed) : 1.0f;
}

bool ModuleInput::IsSlotConnected(uint32_t slot) const
{
    return slot < kSlotCount && slots_[slot].connected.load(std::memory_order_relaxed);
}

} // namespace DSP::Vesk
