#pragma once

#include "vesk/instrument/PatchableBuffer.h"

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/RealTime.h"
#include "kvbase/util/threads/SpscRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace DSP::Vesk {

using ModBuffer = Instrument::PatchableBuffer<float>;
using ModBufferHandle = std::shared_ptr<ModBuffer>;
using ModBufferList = std::vector<ModBufferHandle>;

// One modulation target: channel buffers (one per voice, or one for a global
// target) filled each chunk from up to three connection slots, each slot scaled by
// its amount and combined with the slots before it.
//
// Slot changes come from the UI thread and reach the audio thread through a
// single-producer single-consumer queue, drained at the start of each evaluation.
// The audio side never releases a source list: the one a change replaces goes back
// through a second queue and is released on the UI side. Amounts, operation codes,
// connected flags and the range are relaxed atomics; labels and source ranges are
// the UI thread's alone; the channel buffers are written on the audio side only.
class ModuleInput {
public:
    static constexpr uint32_t kSlotCount = 3;
    // Slot changes that may wait for the audio side: a state load changes each slot
    // at most twice.
    static constexpr std::size_t kPendingCapacity = 64;

    struct ConnectionMessage {
        String label;
        ModBufferList sourceChannels;
        ModBufferHandle sourceMonitor;
        float min = -1.0f;
        float max = 1.0f;
    };

    using Consumer = std::function<void(float min, float max, const ModBufferHandle& channel, uint32_t frames)>;
    using Gate = std::function<bool(uint32_t channel)>;

    // Build time. Buffers of bufferLength samples, written flags clear.
    ModuleInput(uint32_t channelCount, uint32_t bufferLength);
    ModuleInput(const ModuleInput&) = delete;
    ModuleInput& operator=(const ModuleInput&) = delete;

    // UI thread. Out-of-range slots are ignored.
    void Connect(uint32_t slot, ModBufferList sources, const ConnectionMessage& message);
    void Disconnect(uint32_t slot);
    void SetOperation(uint32_t slot, int32_t code);
    void SetAmount(uint32_t slot, float amount);
    // UI thread: releases the source lists the audio side has finished with.
    void ReleaseRetired();

    // Build time (before audio starts).
    void SetGate(Gate gate) { gate_ = std::move(gate); }
    void SetConsumer(Consumer consumer) { consumer_ = std::move(consumer); }

    // Audio thread, real-time safe: pending changes, then the slots combined into
    // the channels, then the consumer.
    void Process(uint32_t frames) KV_REALTIME;
    // Audio thread, real-time safe: takes up pending changes; with no source left,
    // clears what the channels still hold (for an input that is no longer evaluated).
    void ApplyPending() KV_REALTIME;

    // Any thread.
    // UI thread.
    String GetSlotLabel(uint32_t slot) const;
    int32_t GetSlotOperation(uint32_t slot) const;
    float GetSlotAmount(uint32_t slot) const;
    bool IsSlotConnected(uint32_t slot) const;
    float GetRangeMin() const { return rangeMin_.load(std::memory_order_relaxed); }
    float GetRangeMax() const { return rangeMax_.load(std::memory_order_relaxed); }
    uint32_t GetChannelCount() const { return uint32_t(channels_.size()); }
    uint32_t GetBufferLength() const { return uint32_t(scratch_.size()); }
    const ModBufferHandle& GetChannel(uint32_t channel) const { return channels_[channel]; }
    const ModBufferList& GetChannels() const { return channels_; }

private:
    struct Slot {
        String label;
        std::atomic<int32_t> operation {0};
        std::atomic<float> amount {1.0f};
        std::atomic<bool> connected {false};
        float sourceMin = -1.0f;
        float sourceMax = 1.0f;
        // Audio side only.
        std::shared_ptr<const ModBufferList> sources;
    };

    enum Kind : uint32_t { kConnect = 0, kDisconnect = 1 };

    struct Change {
        uint32_t slot = 0;
        uint32_t kind = kConnect;
        std::shared_ptr<const ModBufferList> sources;
    };

    void Post(Change change);
    void FlushDeferred();
    void UpdateRange();
    // Audio side; false when the change could not be taken up yet.
    bool TakeUp(Change& change) KV_REALTIME;
    void ClearWrittenChannels() KV_REALTIME;

    std::array<Slot, kSlotCount> slots_;
    ModBufferList channels_;
    SpscRing<Change> pending_;
    SpscRing<std::shared_ptr<const ModBufferList>> retired_;
    // UI side: changes waiting for room in the pending queue, in order.
    std::vector<Change> deferred_;
    Consumer consumer_;
    std::atomic<float> rangeMin_ {1.0f};
    std::atomic<float> rangeMax_ {0.0f};
    Gate gate_;
    std::vector<float> scratch_;
    // Set once an evaluation marks a channel written; while clear no channel is, and the
    // walks that clear and consume them are skipped (most inputs have nothing routed).
    bool written_ = false;
};

} // namespace DSP::Vesk
