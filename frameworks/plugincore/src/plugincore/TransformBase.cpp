/*
 * Wraps the overridable work of a transform in what all transforms share. Process measures
 * DoProcess and then counts its frames, and Configure makes the profiler before it calls
 * DoConfigure. Reset goes through the elements, then the registered windows, then AfterSettle,
 * using the hook and window list set up beforehand.
 */
#include "plugincore/TransformBase.h"

#include "plugincore/preset/ParamSetImpl.h"

#include "dsp/blocks/SampleWindow.h"
#include "dsp/element/BufferProfiler.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"

namespace DSP {

TransformBase::TransformBase(void* owner) : owner_(owner)
{
}

TransformBase::~TransformBase() = default;

const String& TransformBase::GetTransformName()
{
    // Static, so the returned reference stays valid after the call.
    static const String empty;
    return empty;
}

void TransformBase::Process(uint32_t frames, float** channels)
{
    // The bracket closes also when the work throws, or the profiler would stay measuring.
    struct Bracket {
        BufferProfiler* profiler;
        ~Bracket()
        {
            if (profiler)
                profiler->EndBuffer();
        }
    } bracket {profiler_.get()};
    // Until Configure has run there is no profiler, and the block is processed unmeasured.
    if (profiler_)
        profiler_->StartBuffer(frames, true);
    DoProcess(frames, channels);
    framesProcessed_ += frames;
    blockOffset_ = 0;
}

bool TransformBase::Configure(float sampleRate, uint32_t channelFormat)
{
    profiler_ = std::make_unique<BufferProfiler>(String("Plugin"), std::nullopt, sampleRate);
    if (ParamSetImpl* params = GetParamSet())
        params->Clear();
    return DoConfigure(sampleRate, channelFormat);
}

bool TransformBase::Reset()
{
    if (DSPSetBase* set = GetDSPSet()) {
        for (const auto& [name, element] : set->GetElements()) {
            if (!element)
                continue;
            // fullReset_ has a say only when a hook is set; without one each element gets the
            // plain Reset.
            if (resetHook_ == nullptr) {
                element->Reset();
                continue;
            }
            resetHook_(resetUser_, element.get(), true);
            if (fullReset_)
                element->ResetAll();
            else
                element->Reset();
            resetHook_(resetUser_, element.get(), false);
        }
    }
    for (auto& [window, word] : clearable_)
        window->Clear();
    // Runs once elements and windows are reset but before the frame count returns to 0, so an
    // override still sees the old count.
    const bool answer = AfterSettle();
    framesProcessed_ = 0;
    return answer;
}

void TransformBase::SetElementResetHook(ElementResetHook hook, void* user, bool fullReset)
{
    resetHook_ = hook;
    resetUser_ = user;
    fullReset_ = fullReset;
}

void TransformBase::AddClearableWindow(SampleWindow* window, uintptr_t word)
{
    clearable_.emplace_back(window, word);
}

} // namespace DSP
