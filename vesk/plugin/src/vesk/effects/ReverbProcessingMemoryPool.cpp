#include "vesk/effects/ReverbProcessingMemoryPool.h"

namespace DSP::Reverb {

ReverbProcessingMemoryPool::ReverbProcessingMemoryPool() : pool_(String("Reverb Processing Memory Pool"), 0) {}

} // namespace DSP::Reverb
