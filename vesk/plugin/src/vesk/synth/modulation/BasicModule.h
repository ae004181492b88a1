#pragma once

#include "vesk/synth/modulation/ModuleInput.h"

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace DSP::Vesk {

// One named output of a module: the channel buffers its writer fills, a monitor
// copy of the current channel, the value range and the source type.
struct ModuleOutput {
    ModBufferList channels;
    ModBufferHandle monitor;
    float min = -1.0f;
    float max = 1.0f;
    int32_t sourceType = 0;
};

// A node of the modulation graph: named inputs fed through connection slots and
// named outputs written by its process function. Inputs and outputs are added while
// the element is built; connect, disconnect, amount and operation calls come from
// the UI thread; Process runs on the audio thread (see ModuleInput for how the two
// meet).
class BasicModule {
public:
    using Setter = std::function<void(const ModBufferHandle&)>;
    using ProcessFunction = std::function<void(uint32_t frames)>;
    using Gate = ModuleInput::Gate;

    explicit BasicModule(const String& name);
    BasicModule(const BasicModule&) = delete;
    BasicModule& operator=(const BasicModule&) = delete;
    virtual ~BasicModule();

    // Build time. setters[i] receives channel i's buffer; there must be at least
    // channelCount non-empty ones.
    virtual void AddInput(const String& name, const std::vector<Setter>& setters, uint32_t channelCount,
                          uint32_t bufferLength);
    // Build time; an empty setter is not called.
    virtual void AddInput(const String& name, const Setter& setter, uint32_t bufferLength);
    virtual void AddOutput(const String& name, const ModBufferHandle& buffer, int32_t sourceType, float min, float max);
    virtual void AddOutput(const String& name, const ModBufferList& channels, int32_t sourceType, float min, float max);
    // UI thread.
    virtual void ConnectInput(const String& input, uint32_t slot, const ModuleInput::ConnectionMessage& message);
    virtual void DisconnectInput(const String& input, uint32_t slot);
    // Audio thread, real-time safe: inputs in name order, the process function,
    // then the output monitors.
    virtual void Process(uint32_t frames) KV_REALTIME;
    // Any thread once built.
    virtual ModBufferHandle GetOutputMonitor(const String& output) const;
    virtual ModBufferList GetOutputChannels(const String& output) const;

    const String& GetName() const { return name_; }
    bool HasInput(const String& name) const { return inputs_.count(name) != 0; }
    bool HasOutput(const String& name) const { return outputs_.count(name) != 0; }
    std::pair<float, float> GetOutputRange(const String& name) const;
    // 7 (no source) for a missing output.
    int32_t GetOutputType(const String& name) const;
    // Null for a missing input or channel.
    ModBufferHandle GetInputBuffer(const String& input, uint32_t channel) const;
    // UI thread.
    String GetSlotLabel(const String& input, uint32_t slot) const;
    int32_t GetSlotOperation(const String& input, uint32_t slot) const;
    void SetSlotOperation(const String& input, uint32_t slot, int32_t operation);
    void SetSlotAmount(const String& input, uint32_t slot, float amount);
    // Build time.
    void SetInputConsumer(const String& input, ModuleInput::Consumer consumer);
    void SetProcessFunction(ProcessFunction function) { process_ = std::move(function); }
    void SetChannelGate(Gate gate);
    // Audio thread.
    void SetCurrentChannel(uint32_t index) KV_REALTIME { currentChannel_ = index; }
    uint32_t GetCurrentChannel() const { return currentChannel_; }
    // The inputs in name order; the routing controller registers one target each.
    // The inputs live as long as the module.
    std::vector<std::pair<String, const ModuleInput*>> GetInputs() const;
    // Null for a missing input.
    const ModuleInput* FindInput(const String& name) const;

    // Audio thread, real-time safe: takes up every input's pending changes and
    // clears inputs left without a source (for a module leaving the evaluation).
    void ApplyPendingChanges() KV_REALTIME;
    // UI thread: releases the source lists the audio side has finished with.
    void ReleaseRetiredSources();

private:
    String name_;
    std::map<String, std::unique_ptr<ModuleInput>> inputs_;
    std::map<String, ModuleOutput> outputs_;
    uint32_t currentChannel_ = 0;
    ProcessFunction process_;
    Gate gate_;
};

// Stands behind a module on a feedback connection: its fixed channels are that
// module's output channels, so the destination reads what the source wrote in the
// previous chunk. It computes nothing.
class DelayModule : public BasicModule {
public:
    DelayModule(const String& name, ModBufferList channels);

    void Process(uint32_t frames) KV_REALTIME override;
    ModBufferList GetOutputChannels(const String& output) const override;

private:
    ModBufferList channels_;
};

} // namespace DSP::Vesk
