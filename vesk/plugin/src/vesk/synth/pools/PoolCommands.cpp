/*
 * Applies queued pool changes on the processing thread and carries the replaced objects back out
 * of it. Each processing step checks the pool index, then writes or swaps in place, and returns
 * true when the command may now hold something for its UI step to release.
 */
#include "vesk/synth/pools/PoolCommands.h"

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"

namespace DSP::Vesk {

// Returns false because a plain frame number is overwritten and leaves nothing to release.
bool UpdatePoolLoopFrameCommand::ExecuteOnProcessing() KV_REALTIME
{
    if (pool_ < SynthData::kPoolCount && pools_)
        ((*pools_)[pool_].*
         (isStart_ ? &SynthData::PoolRecord::loopStartFrame : &SynthData::PoolRecord::loopEndFrame)) = frame_;
    return false;
}

bool UpdatePoolXFadeTableCommand::ExecuteOnProcessing() KV_REALTIME
{
    if (pool_ >= SynthData::kPoolCount || !pools_)
        return false;
    SynthData::PoolRecord& record = (*pools_)[pool_];
    std::swap(record.playback.xfadeTable, table_);
    // The sample holds its own reference to the table, so it is updated too; its old one is kept
    // here because dropping it could free memory on this thread.
    if (record.sample)
        sampleTable_ = record.sample->SetXFadeTable(record.playback.xfadeTable);
    return true;
}

bool UpdatePoolXFadeTableCommand::ExecuteOnUI()
{
    table_.reset();
    sampleTable_.reset();
    return false;
}

UpdatePoolSampleCommand::UpdatePoolSampleCommand(std::weak_ptr<SynthData> data, uint32_t pool,
                                                 std::shared_ptr<Sample> sample)
    : data_(std::move(data)), pool_(pool), sample_(std::move(sample))
{
    CountPending(1);
}

UpdatePoolSampleCommand::~UpdatePoolSampleCommand()
{
    // Balances the constructor's count even when the command is destroyed without having run.
    CountPending(-1);
}

void UpdatePoolSampleCommand::CountPending(int32_t delta)
{
    if (auto data = data_.lock())
        if (auto element = data->vesk.lock())
            element->AddPendingSampleUpdates(delta);
}

bool UpdatePoolSampleCommand::ExecuteOnProcessing() KV_REALTIME
{
    if (pool_ >= SynthData::kPoolCount)
        return false;
    // The synth data outlives the element's commands, so the last holder is never
    // this thread.
    if (auto data = data_.lock())
        std::swap(data->pools[pool_].sample, sample_);
    return true;
}

bool UpdatePoolSampleCommand::ExecuteOnUI()
{
    sample_.reset();
    return false;
}

} // namespace DSP::Vesk
