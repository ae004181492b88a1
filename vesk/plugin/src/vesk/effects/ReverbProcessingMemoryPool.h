#pragma once

#include "dsp/element/ElementHost.h"

#include "kvbase/util/memory/ScratchPool.h"

namespace DSP::Reverb {

// The reverb's own scratch memory, "Reverb Processing Memory Pool": forwards to a
// scratch pool whose lock is "Reverb Processing Memory Pool Critical Section".
// Threads and real-time safety as ProcessingMemoryPool.
class ReverbProcessingMemoryPool : public ProcessingMemoryPool {
public:
    // The block is allocated here, so processing never grows it for blocks that fit.
    explicit ReverbProcessingMemoryPool(uint32_t blockBytes);

    void ReserveScratch(uint32_t bytes) override { pool_.Reserve(bytes); }
    void* AllocateScratch(uint32_t bytes) override { return pool_.Allocate(bytes); }
    void ReleaseScratch(void* block, uint32_t bytes) override { pool_.Release(block, bytes); }
    uint32_t GetScratchBytesInUse() override { return uint32_t(pool_.GetRunningOffset()); }

private:
    Util::ScratchPool pool_;
};

} // namespace DSP::Reverb
