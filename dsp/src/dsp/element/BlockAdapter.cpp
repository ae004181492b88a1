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
    preparedGranularity_ = std::max(preparedGranularity_, granularity);
    granularity_ = granularity;
}

void BlockAdapter::SetGranularity(uint32_t frames)
{
    if (frames == granularity_)
        return;
    Prepare(frameCapacity_, frames);
    notReset_ = true;
    Reset();
}

void BlockAdapter::BeginCall(uint32_t frames, float* const* inputs, float* const* outputs, float* const* aux,
                             checked_value<int32_t> startOffset, checked_value<int32_t> endOffset)
{
    callFrames_ = frames;
    callInputs_ = inputs;
    callOutputs_ = outputs;
    callAux_ = aux;
    startOffset_ = startOffset;
    endOffset_ = endOffset;
    framesHandedOut_ = 0;

    // A stereo call with a null second channel is a mono call.
    inputsInUse_ = inputChannels_;
    if (inputChannels_ == 2 && inputs && !inputs[1])
        inputsInUse_ = 1;
    outputsInUse_ = outputChannels_;
    if (outputChannels_ == 2) {
        float* const* judged = outputs ? outputs : inputs;
        if (judged && !judged[1])
            outputsInUse_ = 1;
    }
    inCall_ = true;
    notReset_ = true;
}

bool BlockAdapter::NextSubBlock(uint32_t& frames, float** inputs, float** outputs, checked_value<int32_t>& startOffset,
                                checked_value<int32_t>& endOffset, float** aux)
{
    if (inCall_ && framesHandedOut_ < callFrames_) {
        frames = callFrames_ - framesHandedOut_;
        for (uint32_t c = 0; c < inputsInUse_; ++c)
            inputs[c] = callInputs_ ? callInputs_[c] : nullptr;
        if (outputs && callOutputs_) {
            for (uint32_t c = 0; c < outputsInUse_; ++c)
                outputs[c] = callOutputs_[c];
        }
        if (aux)
            *aux = callAux_ ? callAux_[0] : nullptr;
        startOffset = startOffset_;
        endOffset = endOffset_;
        framesHandedOut_ = callFrames_;
        return true;
    }
    frames = 0;
    for (uint32_t c = 0; c < inputsInUse_; ++c)
        inputs[c] = nullptr;
    if (outputs) {
        for (uint32_t c = 0; c < outputsInUse_; ++c)
            outputs[c] = nullptr;
    }
    if (aux)
        *aux = nullptr;
    startOffset = 0;
    endOffset = 0;
    return false;
}

void BlockAdapter::EndCall(bool /*writeBack*/)
{
    // Nothing is queued in pass-through, so there is nothing to write back.
    ClearCall();
    notReset_ = true;
}

void BlockAdapter::Reset()
{
    if (!notReset_)
        return;
    ClearCall();
    notReset_ = false;
}

void BlockAdapter::ClearCall()
{
    callFrames_ = 0;
    callInputs_ = nullptr;
    callOutputs_ = nullptr;
    callAux_ = nullptr;
    inputsInUse_ = 0;
    outputsInUse_ = 0;
    framesHandedOut_ = 0;
    inCall_ = false;
}

} // namespace DSP
