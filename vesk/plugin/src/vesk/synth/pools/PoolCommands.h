#pragma once

#include "vesk/synth/SynthData.h"

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/threads/RealTime.h"

#include <array>
#include <cstdint>
#include <memory>

namespace DSP::Vesk {

using PoolRecords = std::array<SynthData::PoolRecord, SynthData::kPoolCount>;

// The commands that carry a pool change to the engine. Built on the UI thread; the
// processing step only exchanges the command's value with the pool record's (real-
// time safe), so the old value leaves the engine inside the command and is dropped
// by the UI step or the destructor, on the UI thread. A pool index above 3 changes
// nothing.
template <typename Value, Value SynthData::PoolRecord::*Field> class ExchangePoolValueCommand : public DSPCommand {
public:
    ExchangePoolValueCommand(PoolRecords* pools, uint32_t pool, Value value)
        : pools_(pools), pool_(pool), value_(std::move(value))
    {
    }

    bool ExecuteOnProcessing() KV_REALTIME override
    {
        if (pool_ >= SynthData::kPoolCount || !pools_)
            return false;
        std::swap((*pools_)[pool_].*Field, value_);
        return true;
    }
    bool ExecuteOnUI() override
    {
        value_ = Value();
        return false;
    }
    const Value& GetValue() const { return value_; }

private:
    PoolRecords* pools_;
    uint32_t pool_;
    Value value_;
};

using UpdatePoolClipCommand = ExchangePoolValueCommand<std::shared_ptr<Velmar::Clip>, &SynthData::PoolRecord::clip>;
using UpdatePoolFilePathCommand =
    ExchangePoolValueCommand<std::shared_ptr<const String>, &SynthData::PoolRecord::filePath>;
using UpdatePoolSelectionCommand =
    ExchangePoolValueCommand<std::shared_ptr<const Region>, &SynthData::PoolRecord::selection>;

// Writes a loop frame into the record; nothing comes back.
class UpdatePoolLoopFrameCommand : public DSPCommand {
public:
    UpdatePoolLoopFrameCommand(PoolRecords* pools, uint32_t pool, uint64_t frame, bool isStart)
        : pools_(pools), pool_(pool), frame_(frame), isStart_(isStart)
    {
    }
    bool ExecuteOnProcessing() KV_REALTIME override;

private:
    PoolRecords* pools_;
    uint32_t pool_;
    uint64_t frame_;
    bool isStart_;
};

// Puts the table into the record and into the record's sample; both replaced
// tables travel back.
class UpdatePoolXFadeTableCommand : public DSPCommand {
public:
    UpdatePoolXFadeTableCommand(PoolRecords* pools, uint32_t pool, std::shared_ptr<XFadeTable> table)
        : pools_(pools), pool_(pool), table_(std::move(table))
    {
    }
    bool ExecuteOnProcessing() KV_REALTIME override;
    bool ExecuteOnUI() override;

private:
    PoolRecords* pools_;
    uint32_t pool_;
    std::shared_ptr<XFadeTable> table_;
    std::shared_ptr<XFadeTable> sampleTable_;
};

// Exchanges the pool's sample while the synth data lives. While the command exists
// it counts in the element's pending sample updates (both ends on the UI thread).
class UpdatePoolSampleCommand : public DSPCommand {
public:
    UpdatePoolSampleCommand(std::weak_ptr<SynthData> data, uint32_t pool, std::shared_ptr<Sample> sample);
    ~UpdatePoolSampleCommand() override;
    bool ExecuteOnProcessing() KV_REALTIME override;
    bool ExecuteOnUI() override;

private:
    void CountPending(int32_t delta);

    std::weak_ptr<SynthData> data_;
    uint32_t pool_;
    std::shared_ptr<Sample> sample_;
};

} // namespace DSP::Vesk
