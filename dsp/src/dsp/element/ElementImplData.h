#pragma once

#include "dsp/blocks/BypassCrossfader.h"
#include "dsp/blocks/CrossfadeDelayLine.h"
#include "dsp/element/BlockAdapter.h"
#include "dsp/element/ElementImpl.h"

#include "kvbase/util/threads/FIFO.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace DSP {

// The implementation record of an element; only ElementImpl's own files see it.
struct ElementImpl::ImplData {
    ImplData(ElementHost* host, const String& name, float sampleRate, uint32_t channelFormat, uint32_t extraInputs,
             uint32_t extraOutputs, uint32_t portCount);

    void SizeChannelArrays();

    ElementHost* host;
    String name;
    float sampleRate;
    uint32_t channelFormat;
    uint32_t channelCount;
    uint32_t extraInputBuses;
    uint32_t extraOutputBuses;
    uint32_t portCount;
    std::vector<std::unique_ptr<BlockAdapter>> ports;
    std::vector<float*> subBlockInputs;
    std::vector<float*> subBlockOutputs;
    std::vector<float*> callInputs;
    std::vector<float*> callOutputs;
    // The main bus moved on to the piece of a long call being processed.
    std::vector<float*> pieceChannels;
    float** currentSubBlockInputs = nullptr;
    float** currentSubBlockOutputs = nullptr;
    uint32_t framesProcessed = 0;
    int32_t updateCount = 0;
    bool clean = false;
    bool suspended = false;
    void* context = nullptr;
    checked_value<int32_t> startOffset;
    checked_value<int32_t> endOffset;
    checked_value<int32_t> subBlockStartOffset;
    checked_value<int32_t> subBlockEndOffset;
    HostTimeInfo transportSnapshot;
    bool transportSnapshotValid = false;
    std::vector<ElementImpl*> children;
    Util::FIFO<DSPCommand*> processFIFO;
    Util::FIFO<DSPCommand*> uiFIFO;
    // Commands posted and not yet deleted. The UI FIFO is kept big enough for all of them,
    // grown by the poster, so the drain never has to grow it on the audio thread.
    std::atomic<uint32_t> commandsOwned {0};
    bool bypassCrossfadeEnabled = false;
    std::vector<std::vector<std::unique_ptr<CrossfadeDelayLine<float>>>> dryDelayLines; // per port, per channel
    std::unique_ptr<BypassCrossfader> crossfader;
    bool lastActive = true;
};

// Bypass ramp of 10 ms, rounded half away from zero.
uint32_t BypassRampFrames(float sampleRate);

// Scratch of one process call with the bypass crossfade: the dry buffer, then the
// dry pointer array, each rounded up so the next piece stays aligned.
uint32_t DryBufferBytes(uint32_t frames, uint32_t channels);
uint32_t DryPointerBytes(uint32_t channels);
inline uint32_t DryScratchBytes(uint32_t frames, uint32_t channels)
{
    const uint64_t sum = uint64_t(DryBufferBytes(frames, channels)) + DryPointerBytes(channels);
    return sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
}

} // namespace DSP
