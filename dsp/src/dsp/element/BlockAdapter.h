#pragma once

#include "kvbase/util/CheckedValue.h"

#include <cstdint>

namespace DSP {

// Hands one process call of a port to the element in sub-blocks. With granularity 0
// (the only mode built) it passes the call through as one sub-block; a granularity
// is stored and handed back to whoever asks, but frames are not regrouped by it.
// BeginCall, NextSubBlock and EndCall run on the processing thread, inside one
// process call, and are real-time safe.
class BlockAdapter {
public:
    BlockAdapter(uint32_t inputChannels, uint32_t outputChannels);

    BlockAdapter(const BlockAdapter&) = delete;
    BlockAdapter& operator=(const BlockAdapter&) = delete;

    // Grows what was prepared only when a value exceeds it. Not the audio thread.
    void Prepare(uint32_t frameCapacity, uint32_t granularity);
    // Re-prepares and resets when the granularity changes. Not the audio thread.
    void SetGranularity(uint32_t frames);

    // outputs may be null (processing in place); aux is carried, never read.
    void BeginCall(uint32_t frames, float* const* inputs, float* const* outputs, float* const* aux,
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
    // True with the next sub-block: its frame count, its input pointers (written
    // into inputs for the channels in use), its output pointers (when the call has
    // outputs and outputs is not null) and its two offsets. False when the call is
    // used up: frames 0, the pointers of the channels in use null, both offsets 0.
    bool NextSubBlock(uint32_t& frames, float** inputs, float** outputs, checked_value<int32_t>& startOffset,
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
    void EndCall(bool /*writeBack*/)
    {
        // Nothing is queued in pass-through, so there is nothing to write back.
        ClearCall();
        notReset_ = true;
    }

    // Acts only when the adapter was used (or marked) since its last reset.
    void Reset();
    void MarkNotReset() { notReset_ = true; }

    uint32_t GetGranularity() const { return granularity_; }
    uint32_t GetFrameCapacity() const { return frameCapacity_; }
    uint32_t GetInputChannelCount() const { return inputChannels_; }
    uint32_t GetOutputChannelCount() const { return outputChannels_; }
    uint32_t GetInputChannelsInUse() const { return inputsInUse_; }
    uint32_t GetOutputChannelsInUse() const { return outputsInUse_; }
    bool IsInCall() const { return inCall_; }
    bool IsReset() const { return !notReset_; }

private:
    void ClearCall()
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

    uint32_t granularity_ = 0;
    uint32_t frameCapacity_ = 0;
    uint32_t preparedGranularity_ = 0;
    uint32_t inputChannels_;
    uint32_t outputChannels_;
    bool notReset_ = false;
    bool inCall_ = false;
    uint32_t callFrames_ = 0;
    float* const* callInputs_ = nullptr;
    float* const* callOutputs_ = nullptr;
    float* const* callAux_ = nullptr;
    uint32_t inputsInUse_ = 0;
    uint32_t outputsInUse_ = 0;
    uint32_t framesHandedOut_ = 0;
    checked_value<int32_t> startOffset_;
    checked_value<int32_t> endOffset_;
};

} // namespace DSP
