/*
 * Adapts the product's VeskTransform to the framework's TransformBase. The constructor builds it
 * from the instance's settings, sample rate and channel format, and the calls for MIDI,
 * configuration and audio are handed straight to it.
 */
#include "vesk/plugin/Transform.h"

#include "vesk/plugin/Plugin.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskTransform.h"

#include "dsp/element/DSPSet.h"

namespace DSP {

Transform::Transform(Plugin* instance) : TransformBase(instance)
{
    // The instance must not be null and must outlive this object, since the product is given
    // pointers to it and its settings.
    product_ = std::make_unique<VeskTransform>(
        &instance->GetSettings(), instance, instance, 0, instance->GetSampleRate(),
        static_cast<uint32_t>(instance->GetChannelFormat()), UI::MakeEditorObjects);
    // Room for everything a host may queue ahead of one block, so queuing never grows.
    product_->ReserveMIDI(Plugin::kMIDIQueueEvents);
}

Transform::~Transform()
{
    product_.reset();
}

DSPSetBase* Transform::GetDSPSet()
{
    // Null once the destructor has reset the product; MainWindow::GetRootController then finds no
    // controller.
    return product_ ? product_->GetDSPSet() : nullptr;
}

ParamSetImpl* Transform::GetParamSet()
{
    return product_ ? product_->GetParamSet() : nullptr;
}

bool Transform::Query(void* /*side*/, void* /*element*/)
{
    return true;
}

void Transform::QueueMIDI(uint32_t count, const uint32_t* words, const uint32_t* offsets)
{
    product_->QueueMIDI(count, words, offsets);
}

bool Transform::DoConfigure(float sampleRate, uint32_t channelFormat)
{
    product_->Configure(sampleRate, channelFormat);
    return true;
}

void Transform::DoProcess(uint32_t frames, float** channels)
{
    // No null check here: processing has to end before destruction begins.
    product_->Process(frames, channels);
}

} // namespace DSP
