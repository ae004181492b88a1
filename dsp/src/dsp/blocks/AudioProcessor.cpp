/*
 * Stores the prepared sizes and prepares again when a block exceeds maxBlock; GrowBlock calls the
 * virtual Prepare, so a derived class's own version runs too.
 */
#include "dsp/blocks/AudioProcessor.h"

namespace DSP {

void AudioProcessor::Prepare(int32_t newChannels, int32_t newSetting, int32_t newMaxBlock)
{
    channels = newChannels;
    setting = newSetting;
    maxBlock = newMaxBlock;
}

void AudioProcessor::Process(float* const* /*input*/, int32_t frames, float* const* /*output*/)
{
    if (frames > maxBlock)
        GrowBlock(frames);
}

void AudioProcessor::Reset()
{
}

void AudioProcessor::GrowBlock(int32_t frames)
{
    Prepare(channels, setting, frames);
}

} // namespace DSP
