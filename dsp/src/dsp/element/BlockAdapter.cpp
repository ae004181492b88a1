/*
 * Keeps the adapter's prepared sizes and clears per-call state, with notReset_ deciding whether a
 * reset has work to do.
 */
#include "dsp/element/BlockAdapter.h"

#include <algorithm>

namespace DSP {

BlockAdapter::BlockAdapter(uint32_t inputChannels, uint32_t outputChannels)
    : inputChannels_(inputChannels), outputChannels_(outputChannels)
{
}

void BlockAdapter::Prepare(uint32_t frameCapacity, uint32_t granularity)
{
    // Pass-through keeps no buffers: only what was asked for is remembered.
    frameCapacity_ = std::max(frameCapacity_, frameCapacity);
    // The prepared maximum never shrinks, while granularity_ follows the latest request.
    preparedGranularity_ = std::max(preparedGranularity_, granularity);
    granularity_ = granularity;
}

void BlockAdapter::SetGranularity(uint32_t frames)
{
    if (frames == granularity_)
        return;
    Prepare(frameCapacity_, frames);
    // Without this mark, Reset would return early on an adapter unused since its last reset.
    notReset_ = true;
    Reset();
}

void BlockAdapter::Reset()
{
    if (!notReset_)
        return;
    ClearCall();
    notReset_ = false;
}

} // namespace DSP
