/*
 * Sets up a clip's ring without sample memory, which each block allocates at its first non-empty
 * Reserve.
 */
#include "standalone/disk/ClipBlockRing.h"

namespace Velmar {

ClipBlockRing::ClipBlockRing(const String& ringName, uint32_t channelCount) : name(ringName), channels(channelCount)
{
}

void ClipBlockRing::Block::Reserve(uint32_t channelCount)
{
    if (samples.empty())
        samples.assign(std::size_t {kBlockFrames} * channelCount, 0.0f);
}

} // namespace Velmar
