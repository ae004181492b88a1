#pragma once

#include "plugincore/PluginOperations.h"

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace DSP {

class BufferProfiler;
class DSPSetBase;
class Element;
class ParamSetImpl;
class SampleWindow;

// The root of a plug-in instance's signal-processing side: the interface through
// which the shell configures, resets and runs it and forwards host operations,
// with what every transform shares: a profiler around each processed block, the
// frames processed and the block offset behind the host's fallback stream
// position, and the reset of every element. Hooks and queries that a transform
// does not override do nothing and answer as below. Process runs on the audio
// thread under the plug-in's processing lock (real-time safe); Configure and Reset
// under the same lock where the shell calls them.
class TransformBase {
public:
    // Called with before true just ahead of each element's reset, false after it.
    using ElementResetHook = void (*)(void* user, Element* element, bool before);

    explicit TransformBase(void* owner);
    TransformBase(const TransformBase&) = delete;
    TransformBase& operator=(const TransformBase&) = delete;

    // The element set; a product transform may answer its own set type.
    virtual DSPSetBase* GetDSPSet() = 0;
    virtual ParamSetImpl* GetParamSet() = 0;
    virtual bool Query(void* a, void* b) = 0;
    virtual void OnStart() {}
    virtual void OnStop() {}
    virtual void OnHookA() {}
    virtual void OnUITick() {}
    virtual void BeforeStateSize() {}
    virtual void BeforeFullState() {}
    virtual void AfterStateRestore() {}
    // Before the plug-in applies a new sample rate or block size.
    virtual void BeforeReconfigure() {}
    virtual void AfterReconfigure() {}
    virtual void OnAudioActive(intptr_t /*value*/) {}
    virtual void OnEditorActive(intptr_t /*value*/) {}
    // Resets every element, clears the sample windows, runs AfterSettle and
    // answers what it answers; frames processed returns to 0.
    virtual bool Reset();
    virtual bool AfterSettle() { return false; }
    virtual void BeginBlock(intptr_t /*a*/, intptr_t /*b*/) {}
    virtual void EndBlock() {}
    virtual intptr_t GetLatencyOverride() { return 0; }
    virtual bool HostExtension32(intptr_t /*a*/, intptr_t /*b*/) { return false; }
    // Any thread.
    virtual void QueueMIDI(uint32_t /*count*/, const uint32_t* /*words*/, const uint32_t* /*offsets*/) {}
    virtual intptr_t HostExtension24(intptr_t /*a*/) { return 0; }
    virtual void HostExtension25(float /*value*/) {}
    virtual void HostExtension26() {}
    virtual bool HostExtension27(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) { return false; }
    // A host message the transform takes (true) or leaves to the editor.
    virtual bool HandleHostMessage(PluginSide /*side*/, uint32_t /*code*/, uint64_t /*first*/, uint64_t /*second*/)
    {
        return false;
    }
    virtual bool QueryFlagA() { return true; }
    virtual intptr_t QueryValueB() { return 0; }
    virtual intptr_t QueryValueC() { return 0; }
    virtual double QueryDouble() { return 0.0; }
    virtual bool QueryFlagB() { return false; }
    virtual const String& GetTransformName();
    virtual intptr_t QueryValueD() { return 0; }
    // A new profiler "Plugin" for the rate, the parameter set cleared, then DoConfigure.
    virtual bool Configure(float sampleRate, uint32_t channelFormat);
    virtual bool QueryFlagC() { return false; }
    virtual void OnHookI(intptr_t /*value*/) {}
    virtual bool QueryFlagD() { return false; }
    virtual ~TransformBase();

    // One sub-block of a host block. Audio thread; real-time safe.
    void Process(uint32_t frames, float** channels) KV_REALTIME;

    // The names the engine side has used for the same operations.
    void ProcessChunk(uint32_t frames, float** channels) KV_REALTIME { Process(frames, channels); }
    bool Settle() { return Reset(); }
    bool Reconfigure(float sampleRate, uint32_t channelFormat) { return Configure(sampleRate, channelFormat); }

    // The host's block offset: frames of the current host block processed before
    // this sub-block. Audio thread; real-time safe.
    void SetBlockOffset(uint32_t frames) { blockOffset_ = frames; }
    uint64_t GetBlockOffset() const { return blockOffset_; }
    uint64_t GetFramesProcessed() const { return framesProcessed_; }
    // What the plug-in's host answers as its fallback stream position.
    uint64_t GetFallbackPosition() const { return framesProcessed_ + blockOffset_; }

    // Set by whoever owns the reset policy. Not while Reset may run.
    void SetElementResetHook(ElementResetHook hook, void* user, bool fullReset);
    // Windows cleared on every reset, with a word of their owner's. Not while Reset may run.
    void AddClearableWindow(SampleWindow* window, uintptr_t word = 0);

    BufferProfiler* GetProfiler() const { return profiler_.get(); }
    void* GetOwner() const { return owner_; }

protected:
    virtual bool DoConfigure(float /*sampleRate*/, uint32_t /*channelFormat*/) { return false; }
    virtual void DoProcess(uint32_t /*frames*/, float** /*channels*/) {}

private:
    ElementResetHook resetHook_ = nullptr;
    void* resetUser_ = nullptr;
    bool fullReset_ = false;
    std::vector<std::pair<SampleWindow*, uintptr_t>> clearable_;
    std::unique_ptr<BufferProfiler> profiler_;
    void* owner_;
    uint64_t framesProcessed_ = 0;
    uint64_t blockOffset_ = 0;
};

} // namespace DSP
