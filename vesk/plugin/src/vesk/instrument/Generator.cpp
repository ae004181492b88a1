/*
 * Lays a generator's channels end to end in one zeroed allocation, so a single call can clear them
 * all.
 */
#include "vesk/instrument/Generator.h"

#include "kvbase/util/vecmath/VecMath.h"

namespace Instrument {

Generator::Generator(float sampleRate, uint32_t channelCount, uint32_t blockLength)
    : sampleRate_(sampleRate), channelCount_(channelCount), blockLength_(blockLength),
      storage_(size_t(channelCount) * blockLength, 0.0f), channels_(channelCount)
{
    // With 64-frame blocks, channel 2 starts at float 128; resizing storage_ would leave these
    // pointers dangling.
    for (uint32_t c = 0; c < channelCount; ++c)
        channels_[c] = storage_.data() + size_t(c) * blockLength;
}

Generator::~Generator() = default;

void Generator::ClearOutput() KV_REALTIME
{
    Util::VecMath::Zero(int(storage_.size()), storage_.data());
}

} // namespace Instrument
