/*
 * Builds and maintains the state behind an element, all held in one ImplData: port adapters,
 * channel pointer arrays, dry delay lines, the bypass crossfader and two command FIFOs. The
 * constructor and Reconfigure both derive the adapters and arrays from the channel count. Update
 * brackets and suspension travel down the child tree, while Reset and ResetPorts work on this
 * element and its hooks under the host's processing lock. Dry lines are built when the bypass
 * crossfade is enabled, not at construction.
 */
#include "dsp/element/ElementImpl.h"

#include "dsp/element/ElementHost.h"
#include "dsp/element/ElementImplData.h"
#include "dsp/element/HumanReadableParamVisitor.h"

#include <cmath>

namespace DSP {

namespace {

// Dry-path lines fade a latency change over this many samples.
constexpr uint32_t kDryLineRampLength = 128;
constexpr uint32_t kFIFOCapacity = 512;

// Each extra bus is as wide as the main one. Two channels with one extra input bus and no extra
// outputs give an adapter of 4 inputs and 2 outputs.
std::unique_ptr<BlockAdapter> MakePortAdapter(uint32_t channels, uint32_t extraInputs, uint32_t extraOutputs)
{
    return std::make_unique<BlockAdapter>(channels * (1 + extraInputs), channels * (1 + extraOutputs));
}

} // namespace

// The ramp lasts 10 ms, so 48000 Hz gives 480 frames. A zero or negative rate gives 0, which also
// keeps a negative number out of the unsigned cast.
uint32_t BypassRampFrames(float sampleRate)
{
    const double frames = std::round(0.01 * static_cast<double>(sampleRate));
    return frames > 0.0 ? static_cast<uint32_t>(frames) : 0u;
}

namespace {

constexpr uint64_t kScratchAlignment = 16;

// Rounds up to a multiple of 16, so 20 bytes become 32. The sum is done in 64 bits so that the
// size check sees the true value before it is narrowed.
uint32_t RoundedScratchBytes(uint64_t bytes)
{
    const uint64_t rounded = (bytes + kScratchAlignment - 1) / kScratchAlignment * kScratchAlignment;
    // Past what a pool hands out: the allocation then fails instead of coming up short.
    return rounded > 0x7FFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(rounded);
}

} // namespace

uint32_t DryBufferBytes(uint32_t frames, uint32_t channels)
{
    return RoundedScratchBytes(uint64_t(frames) * channels * sizeof(float));
}

uint32_t DryPointerBytes(uint32_t channels)
{
    return RoundedScratchBytes(uint64_t(channels) * sizeof(float*));
}

// The crossfader's initializer reads the member channelCount, so channelCount must stay declared
// before it in ImplData. The dry line lists start empty, one per port.
ElementImpl::ImplData::ImplData(ElementHost* host_, const String& name_, float sampleRate_, uint32_t channelFormat_,
                                uint32_t extraInputs, uint32_t extraOutputs, uint32_t portCount_)
    : host(host_), name(name_), sampleRate(sampleRate_), channelFormat(channelFormat_),
      channelCount(ChannelCountForFormat(channelFormat_)), extraInputBuses(extraInputs), extraOutputBuses(extraOutputs),
      portCount(portCount_), processFIFO(String("%1 Process FIFO").Arg(name_), kFIFOCapacity, true),
      uiFIFO(String("%1 UI FIFO").Arg(name_), kFIFOCapacity, true), dryDelayLines(portCount_),
      crossfader(std::make_unique<BypassCrossfader>(channelCount, BypassRampFrames(sampleRate_)))
{
    SizeChannelArrays();
    // The host is asked directly, so an element's override of GetMaxBlockSize has no effect on
    // adapter capacity.
    const uint32_t maxBlock = host->GetMaxBlockSize();
    for (uint32_t p = 0; p < portCount; ++p) {
        ports.push_back(MakePortAdapter(channelCount, extraInputBuses, extraOutputBuses));
        ports.back()->Prepare(maxBlock, 0);
    }
}

// Must run again whenever the channel count changes. Assigning null also wipes the old pointers,
// so none from the former layout survives a resize. The piece array covers the main bus only.
void ElementImpl::ImplData::SizeChannelArrays()
{
    subBlockInputs.assign(static_cast<size_t>(channelCount) * (1 + extraInputBuses), nullptr);
    subBlockOutputs.assign(static_cast<size_t>(channelCount) * (1 + extraOutputBuses), nullptr);
    callInputs.assign(static_cast<size_t>(channelCount) * (1 + extraInputBuses), nullptr);
    callOutputs.assign(static_cast<size_t>(channelCount) * (1 + extraOutputBuses), nullptr);
    pieceChannels.assign(channelCount, nullptr);
}

ElementImpl::ElementImpl(ElementHost* host, const String& name, float sampleRate, uint32_t channelFormat,
                         uint32_t extraInputBuses, uint32_t extraOutputBuses, uint32_t portCount)
    : d_(std::make_unique<ImplData>(host, name, sampleRate, channelFormat, extraInputBuses, extraOutputBuses,
                                    portCount))
{
}

ElementImpl::~ElementImpl()
{
    // Commands leave the queues as raw pointers, so each must be released and deleted here, while
    // d_ still exists.
    DSPCommand* command = nullptr;
    while (d_->processFIFO.Pop(command))
        ReleaseAndDelete(command);
    while (d_->uiFIFO.Pop(command))
        ReleaseAndDelete(command);
    d_.reset();
}

String ElementImpl::GetName() const
{
    return d_->name;
}
uint32_t ElementImpl::GetChildCount() const
{
    return static_cast<uint32_t>(d_->children.size());
}

Element* ElementImpl::GetChild(uint32_t index)
{
    return index < d_->children.size() ? d_->children[index] : nullptr;
}

const Element* ElementImpl::GetChild(uint32_t index) const
{
    return index < d_->children.size() ? d_->children[index] : nullptr;
}

float ElementImpl::GetSampleRate() const
{
    return d_->sampleRate;
}
uint32_t ElementImpl::GetChannelFormat() const
{
    return d_->channelFormat;
}
uint32_t ElementImpl::GetChannelCount() const
{
    return d_->channelCount;
}
void ElementImpl::SetContext(void* context)
{
    d_->context = context;
}
void* ElementImpl::GetContext() const
{
    return d_->context;
}
uint32_t ElementImpl::GetPortCount() const
{
    return d_->portCount;
}
ElementHost* ElementImpl::GetElementHost() const
{
    return d_->host;
}
const std::vector<ElementImpl*>& ElementImpl::GetChildren() const
{
    return d_->children;
}
void ElementImpl::MarkNotClean()
{
    d_->clean = false;
}
bool ElementImpl::IsClean() const
{
    return d_->clean;
}
bool ElementImpl::IsSuspended() const
{
    return d_->suspended;
}
int32_t ElementImpl::GetUpdateCount() const
{
    return d_->updateCount;
}
bool ElementImpl::IsBypassCrossfadeEnabled() const
{
    return d_->bypassCrossfadeEnabled;
}
checked_value<int32_t> ElementImpl::GetStartOffset() const
{
    return d_->startOffset;
}
checked_value<int32_t> ElementImpl::GetEndOffset() const
{
    return d_->endOffset;
}
void ElementImpl::SetStartOffset(checked_value<int32_t> offset)
{
    d_->startOffset = offset;
}
void ElementImpl::SetEndOffset(checked_value<int32_t> offset)
{
    d_->endOffset = offset;
}
checked_value<int32_t> ElementImpl::GetSubBlockStartOffset() const
{
    return d_->subBlockStartOffset;
}
checked_value<int32_t> ElementImpl::GetSubBlockEndOffset() const
{
    return d_->subBlockEndOffset;
}
const HostTimeInfo& ElementImpl::GetTransportSnapshot() const
{
    return d_->transportSnapshot;
}
bool ElementImpl::IsTransportSnapshotValid() const
{
    return d_->transportSnapshotValid;
}
float** ElementImpl::GetCurrentSubBlockInputs() const
{
    return d_->currentSubBlockInputs;
}
float** ElementImpl::GetCurrentSubBlockOutputs() const
{
    return d_->currentSubBlockOutputs;
}

void ElementImpl::SetTransportSnapshot(const HostTimeInfo& info)
{
    d_->transportSnapshot = info;
    d_->transportSnapshotValid = true;
}

// Clears only the flag. GetTransportSnapshot keeps returning the old contents, so readers must
// check IsTransportSnapshotValid first.
void ElementImpl::InvalidateTransportSnapshot()
{
    d_->transportSnapshotValid = false;
}

uint32_t ElementImpl::GetMaxBlockSize()
{
    return d_->host->GetMaxBlockSize();
}

MeterDelegateMap ElementImpl::GetMeterDelegates()
{
    return GetMeterDelegateMap();
}

// Does nothing unless a derived class lets CanReconfigure return true. An unchanged rate and
// format also return early, without calling OnFormatChanged.
void ElementImpl::Reconfigure(float sampleRate, uint32_t channelFormat)
{
    if (!CanReconfigure())
        return;
    if (sampleRate == d_->sampleRate && channelFormat == d_->channelFormat)
        return;
    const uint32_t channels = ChannelCountForFormat(channelFormat);
    const double ramp = 0.01 * static_cast<double>(sampleRate);
    // Two formats can share a channel count; the existing crossfader is then kept and only its
    // ramp length changes.
    if (channels == d_->channelCount)
        d_->crossfader->SetRampLength(ramp > 0.0 ? static_cast<uint32_t>(ramp) : 0u);
    else
        d_->crossfader = std::make_unique<BypassCrossfader>(channels, BypassRampFrames(sampleRate));
    d_->sampleRate = sampleRate;
    d_->channelFormat = channelFormat;
    d_->channelCount = channels;
    for (auto& port : d_->ports) {
        auto rebuilt = MakePortAdapter(channels, d_->extraInputBuses, d_->extraOutputBuses);
        // Capacity and granularity are read from the old adapter before it is replaced, so earlier
        // Prepare settings carry over. Its buffered audio does not.
        rebuilt->Prepare(port->GetFrameCapacity(), port->GetGranularity());
        port = std::move(rebuilt);
    }
    d_->SizeChannelArrays();
    // Called last, so the override sees the new rate, format, adapters and arrays.
    OnFormatChanged();
}

void ElementImpl::AddChild(ElementImpl* child)
{
    if (child)
        d_->children.push_back(child);
}

// Only the outermost bracket acts. Two nested pairs take the counter through 1, 2, 1, 0: the begin
// hook runs at the first step and the end hook at the last. Each child gets one begin from its
// parent per outermost bracket, however deep the nesting.
void ElementImpl::BeginUpdate()
{
    if (++d_->updateCount != 1)
        return;
    OnBeginUpdate();
    for (ElementImpl* child : d_->children)
        child->BeginUpdate();
}

void ElementImpl::EndUpdate()
{
    // An unmatched end never drives the counter negative.
    if (d_->updateCount == 0)
        d_->updateCount = 1;
    if (--d_->updateCount != 0)
        return;
    // The parent's hook runs before the children are released, so their own counters are still
    // raised while it executes.
    OnEndUpdate();
    for (ElementImpl* child : d_->children)
        child->EndUpdate();
}

// May block on the processing lock. OnReset is skipped when the element is already clean, but
// adapters, offsets, dry lines and crossfader are handled on each call.
void ElementImpl::Reset()
{
    Atomic::ScopedLock lock(d_->host->GetProcessingLock(), Atomic::ScopedLock::AllowedWait);
    for (auto& port : d_->ports)
        port->Reset();
    d_->startOffset = {};
    d_->endOffset = {};
    if (!d_->clean)
        OnReset();
    for (auto& lines : d_->dryDelayLines) {
        for (auto& line : lines)
            line->Clear();
    }
    d_->lastActive = IsActive(0);
    // An active element gives the target false, an inactive one true. The target is set first
    // because Snap takes no argument and works from what is already set.
    d_->crossfader->SetTarget(!d_->lastActive);
    d_->crossfader->Snap();
    d_->clean = true;
}

void ElementImpl::ResetPorts()
{
    Atomic::ScopedLock lock(d_->host->GetProcessingLock(), Atomic::ScopedLock::AllowedWait);
    for (auto& port : d_->ports)
        port->Reset();
    d_->startOffset = {};
    d_->endOffset = {};
    // The hook still runs under the lock, after adapters and offsets have been reset.
    OnPortsReset();
}

void ElementImpl::FillHumanReadableParams(std::map<String, float>& floats, std::map<String, bool>& bools,
                                          std::map<String, String>& texts)
{
    HumanReadableParamVisitor visitor(floats, bools, texts);
    VisitParams(*this, visitor);
}

// Clears the clean flag and the adapters' reset marks first, so that Reset runs OnReset even on an
// element that was clean.
void ElementImpl::ResetAll()
{
    for (auto& port : d_->ports)
        port->MarkNotReset();
    d_->clean = false;
    Reset();
}

// Goes through the mailbox, so callers must not count on IsSuspended being true as soon as this
// returns.
void ElementImpl::PostSuspend()
{
    PostCommand(std::make_unique<SuspendCommand>(this));
}

bool ElementImpl::SuspendCommand::ExecuteOnProcessing()
{
    element_->SuspendFromCommand();
    return false;
}

// Unlike SetSuspended, this does not drain the FIFO, since it is itself called from a running
// command. Commands still queued behind it stay there while the element is suspended.
void ElementImpl::SuspendFromCommand()
{
    if (d_->suspended)
        return;
    d_->suspended = true;
    // A child already suspended stops the descent below it.
    for (ElementImpl* child : d_->children)
        child->SuspendFromCommand();
}

// When suspending, the queue must be drained before the flag is set, because a suspended element
// executes nothing. If the drain runs a queued SuspendCommand, the flag is already true afterwards
// and setting it again changes nothing.
void ElementImpl::SetSuspended(bool suspended)
{
    if (d_->suspended == suspended)
        return;
    // While suspended this does nothing, so resuming never drains here.
    ExecutePendingCommands();
    SetSuspendedTree(this, suspended);
}

void ElementImpl::SetSuspendedTree(ElementImpl* element, bool suspended)
{
    element->d_->suspended = suspended;
    for (ElementImpl* child : element->d_->children) {
        // A child already in the wanted state is skipped with everything below it. When resuming,
        // a suspended grandchild under a running child therefore stays suspended.
        if (child->d_->suspended != suspended)
            SetSuspendedTree(child, suspended);
    }
}

// Disabling keeps the delay lines, so enabling again with the same channel count allocates
// nothing.
void ElementImpl::SetBypassCrossfadeEnabled(bool enabled)
{
    d_->bypassCrossfadeEnabled = enabled;
    if (!enabled)
        return;
    // Port 0 stands for all ports, because BuildDryDelayLines fills every port's list in the same
    // pass.
    if (!d_->dryDelayLines.empty() && d_->dryDelayLines[0].size() >= d_->channelCount)
        return;
    BuildDryDelayLines();
}

void ElementImpl::BuildDryDelayLines()
{
    // The line length is fixed from the maximum latency reported now, so GetMaxLatency must
    // already cover the largest latency the element will use. A negative result counts as 0.
    const int32_t maxLatency = GetMaxLatency();
    const uint32_t maxDelay = maxLatency > 0 ? static_cast<uint32_t>(maxLatency) : 0u;
    for (auto& lines : d_->dryDelayLines) {
        for (uint32_t c = 0; c < d_->channelCount; ++c)
            lines.push_back(std::make_unique<CrossfadeDelayLine<float>>(maxDelay, kDryLineRampLength));
    }
    // One reservation for both scratch needs of Process, so the two fit side by side.
    d_->host->ReserveScratch(DryScratchBytes(GetMaxBlockSize(), d_->channelCount));
}

} // namespace DSP
