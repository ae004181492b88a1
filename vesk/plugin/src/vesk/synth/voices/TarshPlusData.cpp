/*
 * Sizes the pitcher, the source queue and the optional resampler of one stretch instance. The
 * constructor fixes only the channel count and the rates and leaves the queue at length 0;
 * Configure allocates the rest for a given ratio range.
 */
#include "vesk/synth/voices/TarshPlusData.h"

#include <algorithm>

namespace DSP::Vesk {

uint32_t TarshPlusData::RateFactor(bool reducedRate, float sampleRate)
{
    // A reduced instance at 48000 Hz gets 2 and at 96000 Hz gets 4, so both run at 24000 Hz.
    if (!reducedRate || sampleRate < 40000.0f)
        return 1;
    return sampleRate < 80000.0f ? 2 : 4;
}

TarshPlusData::TarshPlusData(int32_t channelCount, float sampleRate, int32_t blockFrames, bool reduced)
    : reducedRate(reduced), channels(std::clamp(channelCount, 1, 2)), block(blockFrames),
      rateFactor(RateFactor(reduced, sampleRate)), resamplerMargin(reduced ? 16 : 0),
      internalRate(sampleRate / float(rateFactor)), queue(channels, 0)
{
}

void TarshPlusData::Configure(double minimum, double maximum)
{
    // Set before GetPitcherBlock, which divides it: at factor 4, 32 frames make pitcher blocks of
    // 8.
    block = kFullBlock;
    const int32_t pitcherBlock = GetPitcherBlock();
    pitcher->Configure(channels, internalRate, true, pitcherBlock, 1.0f, 1.0f, float(minimum), float(maximum), 0);
    blockLatency = int32_t(pitcher->GetRequiredInput(uint32_t(pitcherBlock)));
    minimumRatio = minimum;
    maximumRatio = maximum;
    prime = true;
    latency = pitcher->GetInputRingLength();
    // A sixteenth of a second beyond the pitcher's input ring: 1500 frames more at 24000 Hz.
    queue = DataTail(channels, uint32_t(internalRate * 0.0625f + float(latency)));
    if (reducedRate) {
        resampler = std::make_unique<ResampleInt>();
        resampler->SetChannels(channels, int(internalRate), 16);
        resampler->SetRatio(int(rateFactor), 1, 32, 9.0f);
        resamplerInput = std::make_unique<DataTail>(channels, uint32_t(kFullBlock));
        resamplerMargin = 16;
        resamplerState = std::make_unique<DataTail>(2, uint32_t(resamplerMargin + kFullBlock));
    } else {
        resampler.reset();
        resamplerInput.reset();
        resamplerState.reset();
        resamplerMargin = 0;
    }
    for (Carry& c : carry)
        c.count = 0;
}

} // namespace DSP::Vesk
