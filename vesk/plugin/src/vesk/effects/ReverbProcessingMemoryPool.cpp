/*
 * Builds the reverb's scratch pool with its name and block size.
 */
#include "vesk/effects/ReverbProcessingMemoryPool.h"

namespace DSP::Reverb {

ReverbProcessingMemoryPool::ReverbProcessingMemoryPool(uint32_t blockBytes)
    : pool_(String("Reverb Processing Memory Pool"), blockBytes)
{
}

} // namespace DSP::Reverb
