/*
 * Runs one node of the modulation graph: its inputs gather their connected sources, a process
 * function turns them into output buffers, and a monitor keeps a copy of the current channel of
 * each output. Inputs and outputs are held by name, and calls that name a missing one do nothing
 * or return a neutral value. Connections made on the UI side go to the input's slots, and the
 * source lists they replace are released from that side too. A delay node takes the place of a
 * module in a feedback loop and just exposes that module's channels.
 */
#include "vesk/synth/modulation/BasicModule.h"

#include <algorithm>

namespace DSP::Vesk {

namespace {

constexpr int32_t kNoSourceType = 7;

} // namespace

BasicModule::BasicModule(const String& name) : name_(name)
{
}

BasicModule::~BasicModule() = default;

// Each setter is handed its channel's buffer here, so the writer's side knows it before the first
// Process. Adding a name again replaces the earlier input and its connections.
void BasicModule::AddInput(const String& name, const std::vector<Setter>& setters, uint32_t channelCount,
                           uint32_t bufferLength)
{
    auto input = std::make_unique<ModuleInput>(channelCount, bufferLength);
    for (uint32_t c = 0; c < channelCount; ++c)
        setters[c](input->GetChannel(c));
    // Covers a gate set before this input existed; SetChannelGate reaches only the inputs present
    // when it is called.
    if (gate_)
        input->SetGate(gate_);
    inputs_[name] = std::move(input);
}

void BasicModule::AddInput(const String& name, const Setter& setter, uint32_t bufferLength)
{
    auto input = std::make_unique<ModuleInput>(1, bufferLength);
    if (setter)
        setter(input->GetChannel(0));
    if (gate_)
        input->SetGate(gate_);
    inputs_[name] = std::move(input);
}

void BasicModule::AddOutput(const String& name, const ModBufferHandle& buffer, int32_t sourceType, float min, float max)
{
    AddOutput(name, ModBufferList {buffer}, sourceType, min, max);
}

// The monitor is sized here from the first channel, so Process never has to allocate. It stays
// marked invalid until the first copy; with no channels, or a null first one, its length is 0.
void BasicModule::AddOutput(const String& name, const ModBufferList& channels, int32_t sourceType, float min, float max)
{
    ModuleOutput output;
    output.channels = channels;
    const size_t length = !channels.empty() && channels[0] ? channels[0]->values.size() : 0;
    output.monitor = std::make_shared<ModBuffer>(length);
    output.monitor->valid = false;
    output.min = min;
    output.max = max;
    output.sourceType = sourceType;
    outputs_[name] = std::move(output);
}

// An unknown input name is ignored, and the connection is dropped without notice to the caller.
void BasicModule::ConnectInput(const String& input, uint32_t slot, const ModuleInput::ConnectionMessage& message)
{
    auto it = inputs_.find(input);
    if (it == inputs_.end())
        return;
    // A global target follows a per-voice source through its monitor.
    ModBufferList sources = it->second->GetChannelCount() < 2 ? ModBufferList {message.sourceMonitor}
                                                              : message.sourceChannels;
    it->second->Connect(slot, std::move(sources), message);
}

void BasicModule::DisconnectInput(const String& input, uint32_t slot)
{
    auto it = inputs_.find(input);
    if (it != inputs_.end())
        it->second->Disconnect(slot);
}

// Inputs come first so that the process function sees this block's modulation, and the monitors
// last so that they hold what it has just written. Without a process function the inputs still
// run, but the monitors are not refreshed.
void BasicModule::Process(uint32_t frames) KV_REALTIME
{
    for (auto& [name, input] : inputs_)
        input->Process(frames);
    if (!process_)
        return;
    process_(frames);
    for (auto& [name, output] : outputs_) {
        const size_t count = output.channels.size();
        // A single-channel output is copied whatever the current channel is. With 8 channels and
        // current channel 3, channel 3 is copied; an index past the end leaves the monitor as it
        // was.
        const size_t index = count == 1 ? 0 : currentChannel_;
        if (index >= count || !output.channels[index] || !output.monitor)
            continue;
        const std::vector<float>& from = output.channels[index]->values;
        std::vector<float>& to = output.monitor->values;
        // The shortest of the three bounds the copy: 64 frames with buffers of 32 copy 32 values.
        const size_t n = std::min({size_t(frames), from.size(), to.size()});
        std::copy_n(from.begin(), n, to.begin());
        output.monitor->valid = true;
    }
}

// Null for a missing output. The handle shares the buffer Process writes, so its values change
// with each block.
ModBufferHandle BasicModule::GetOutputMonitor(const String& output) const
{
    auto it = outputs_.find(output);
    return it == outputs_.end() ? nullptr : it->second.monitor;
}

ModBufferList BasicModule::GetOutputChannels(const String& output) const
{
    auto it = outputs_.find(output);
    return it == outputs_.end() ? ModBufferList {} : it->second.channels;
}

// A missing output gives -1 to 1, the same range a ModuleOutput starts with.
std::pair<float, float> BasicModule::GetOutputRange(const String& name) const
{
    auto it = outputs_.find(name);
    return it == outputs_.end() ? std::pair {-1.0f, 1.0f} : std::pair {it->second.min, it->second.max};
}

int32_t BasicModule::GetOutputType(const String& name) const
{
    auto it = outputs_.find(name);
    return it == outputs_.end() ? kNoSourceType : it->second.sourceType;
}

ModBufferHandle BasicModule::GetInputBuffer(const String& input, uint32_t channel) const
{
    const ModuleInput* found = FindInput(input);
    return found && channel < found->GetChannelCount() ? found->GetChannel(channel) : nullptr;
}

String BasicModule::GetSlotLabel(const String& input, uint32_t slot) const
{
    const ModuleInput* found = FindInput(input);
    return found ? found->GetSlotLabel(slot) : String();
}

// Returns 0 for a missing input, which the caller cannot tell from a slot whose operation is 0.
int32_t BasicModule::GetSlotOperation(const String& input, uint32_t slot) const
{
    const ModuleInput* found = FindInput(input);
    return found ? found->GetSlotOperation(slot) : 0;
}

void BasicModule::SetSlotOperation(const String& input, uint32_t slot, int32_t operation)
{
    auto it = inputs_.find(input);
    if (it != inputs_.end())
        it->second->SetOperation(slot, operation);
}

void BasicModule::SetSlotAmount(const String& input, uint32_t slot, float amount)
{
    auto it = inputs_.find(input);
    if (it != inputs_.end())
        it->second->SetAmount(slot, amount);
}

// Call it after AddInput: unlike the gate, a consumer for an input that does not exist yet is not
// remembered.
void BasicModule::SetInputConsumer(const String& input, ModuleInput::Consumer consumer)
{
    auto it = inputs_.find(input);
    if (it != inputs_.end())
        it->second->SetConsumer(std::move(consumer));
}

// Kept as well as passed on, so that inputs added later get it too.
void BasicModule::SetChannelGate(Gate gate)
{
    gate_ = std::move(gate);
    for (auto& [name, input] : inputs_)
        input->SetGate(gate_);
}

std::vector<std::pair<String, const ModuleInput*>> BasicModule::GetInputs() const
{
    std::vector<std::pair<String, const ModuleInput*>> list;
    list.reserve(inputs_.size());
    for (const auto& [name, input] : inputs_)
        list.emplace_back(name, input.get());
    return list;
}

const ModuleInput* BasicModule::FindInput(const String& name) const
{
    auto it = inputs_.find(name);
    return it == inputs_.end() ? nullptr : it->second.get();
}

void BasicModule::ApplyPendingChanges() KV_REALTIME
{
    for (auto& [name, input] : inputs_)
        input->ApplyPending();
}

void BasicModule::ReleaseRetiredSources()
{
    for (auto& [name, input] : inputs_)
        input->ReleaseRetired();
}

// Gives the base no inputs or outputs. HasOutput is therefore false and GetOutputMonitor null for
// every name; the channels are reached through GetOutputChannels alone.
DelayModule::DelayModule(const String& name, ModBufferList channels) : BasicModule(name), channels_(std::move(channels))
{
}

void DelayModule::Process(uint32_t) KV_REALTIME
{
}

// Ignores the name and returns the same fixed channels for any output.
ModBufferList DelayModule::GetOutputChannels(const String&) const
{
    return channels_;
}

} // namespace DSP::Vesk
