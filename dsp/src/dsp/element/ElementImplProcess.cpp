#include "dsp/element/ElementHost.h"
#include "dsp/element/ElementImpl.h"
#include "dsp/element/ElementImplData.h"
#include "dsp/selection/Region.h"
#include "dsp/selection/RegionSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace DSP {

namespace {

// Scratch memory of the host, given back on every way out of the scope.
class ScratchBlock {
public:
    ScratchBlock(ElementHost& host, uint32_t bytes)
        : host_(host), bytes_(bytes), block_(bytes > 0 ? host.AllocateScratch(bytes) : nullptr)
    {
    }
    ~ScratchBlock()
    {
        if (block_)
            host_.ReleaseScratch(block_, bytes_);
    }
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;

    void* Get() const { return block_; }

private:
    ElementHost& host_;
    uint32_t bytes_;
    void* block_;
};

// Puts the host pool allocator's offset back, also when a hook throws.
class PoolOffsetGuard {
public:
    explicit PoolOffsetGuard(Util::PoolAllocator& allocator) : allocator_(allocator), mark_(allocator.GetMark()) {}
    ~PoolOffsetGuard() { allocator_.Rewind(mark_); }
    PoolOffsetGuard(const PoolOffsetGuard&) = delete;
    PoolOffsetGuard& operator=(const PoolOffsetGuard&) = delete;

private:
    Util::PoolAllocator& allocator_;
    int32_t mark_;
};

// Clears the current sub-block arrays when a sub-block ends, however it ends.
class CurrentArraysGuard {
public:
    CurrentArraysGuard(float**& inputs, float**& outputs, float** in, float** out) : inputs_(inputs), outputs_(outputs)
    {
        inputs_ = in;
        outputs_ = out;
    }
    ~CurrentArraysGuard()
    {
        inputs_ = nullptr;
        outputs_ = nullptr;
    }
    CurrentArraysGuard(const CurrentArraysGuard&) = delete;
    CurrentArraysGuard& operator=(const CurrentArraysGuard&) = delete;

private:
    float**& inputs_;
    float**& outputs_;
};

} // namespace

std::vector<RegionGroup> GroupRegionLoops(const Region& region, float sampleRate, int32_t latency)
{
    const Math::PolygonBag& bag = region.GetPolygonBag();
    const uint32_t loopCount = uint32_t(bag.GetEdgeLoops().size());
    struct Span {
        int64_t start;
        int64_t end;
        uint32_t loop;
    };
    std::vector<Span> spans;
    for (uint32_t loop = 0; loop < loopCount; ++loop) {
        const value_range<double> x = bag.GetLoopBoundsX(loop);
        if (!x.IsEmpty())
            spans.push_back({int64_t(std::floor(x.first)), int64_t(std::ceil(x.last)), loop});
    }
    // Loop order breaks ties, as a stable sort would (libstdc++'s stable_sort warns under clang).
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start != b.start ? a.start < b.start : a.loop < b.loop; });

    // A gap of more than two seconds plus the latency starts a new group. The gap is
    // measured from the furthest end so far, so a span inside a longer one (a hole
    // inside its outer loop) stays with it.
    const double gap = 2.0 * double(sampleRate) + double(latency);
    std::vector<std::vector<uint32_t>> members;
    std::vector<RegionGroup> groups;
    for (const Span& span : spans) {
        if (groups.empty() || double(span.start) > double(groups.back().end) + gap) {
            groups.push_back({nullptr, span.start, span.end});
            members.emplace_back();
        }
        groups.back().end = std::max(groups.back().end, span.end);
        members.back().push_back(span.loop);
    }

    // Each group keeps its loops (renumbered in their old order) and the polygons whose
    // outer loop it holds, with the holes it holds.
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<uint32_t>& loops = members[g];
        std::sort(loops.begin(), loops.end());
        std::vector<int64_t> renumbered(loopCount, -1);
        std::vector<Math::PolygonBag::EdgeLoop> edgeLoops;
        for (uint32_t loop : loops) {
            renumbered[loop] = int64_t(edgeLoops.size());
            edgeLoops.push_back(bag.GetEdgeLoops()[loop]);
        }
        std::vector<Math::PolygonBag::Polygon> polygons;
        for (const Math::PolygonBag::Polygon& polygon : bag.GetPolygons()) {
            if (polygon.outer >= loopCount || renumbered[polygon.outer] < 0)
                continue;
            Math::PolygonBag::Polygon kept;
            kept.outer = uint32_t(renumbered[polygon.outer]);
            for (uint32_t hole : polygon.inner) {
                if (hole < loopCount && renumbered[hole] >= 0)
                    kept.inner.push_back(uint32_t(renumbered[hole]));
            }
            polygons.push_back(std::move(kept));
        }
        groups[g].region = std::make_shared<const Region>(Math::PolygonBag(std::move(polygons), std::move(edgeLoops)),
                                                          region.GetValue());
    }
    return groups;
}

namespace {

void ClearFrom(std::vector<float*>& pointers, uint32_t first)
{
    for (size_t c = first; c < pointers.size(); ++c)
        pointers[c] = nullptr;
}

void AdvancePointers(std::vector<float*>& pointers, uint32_t frames)
{
    for (float*& p : pointers) {
        if (p)
            p += frames;
    }
}

} // namespace

void ElementImpl::ProcessPort(uint32_t port, uint32_t frames, float** channels)
{
    if (port == 0)
        ProcessAudio(frames, channels);
}

void ElementImpl::Process(uint32_t port, uint32_t frames, float** channels)
{
    ImplData& d = *d_;
    if (port >= d.portCount)
        return;
    ElementHost& host = *d.host;
    Atomic::ScopedLock lock(host.GetProcessingLock(), Atomic::ScopedLock::AllowedWait);

    {
        PoolOffsetGuard offset(host.GetPoolAllocator());
        if (!DefersCommandExecution())
            ExecutePendingCommands();
    }
    if (frames == 0 || !channels)
        return;

    const bool enabled = IsProcessingEnabled();
    if (enabled)
        d.clean = false;
    if (host.GetHostBlockFlagB())
        d.startOffset = 0;
    if (host.GetHostBlockFlagB())
        d.endOffset = 0;

    // With the bypass fade the dry signal is copied to scratch memory reserved for the host's
    // largest block: a longer call runs as pieces of that size, so no call length allocates.
    // Asked once for the whole call: the pieces and their sub-blocks all use this answer.
    const uint32_t maxBlock = GetMaxBlockSize();
    const uint32_t piece = d.bypassCrossfadeEnabled && maxBlock > 0 ? maxBlock : frames;
    for (uint32_t at = 0; at < frames; at += piece)
        ProcessPiece(port, at, std::min(piece, frames - at), frames, channels, enabled, maxBlock);
}

namespace {

// Each bus of count channels from source (null slots stay null), moved on by at frames.
void CopyMovedOn(float* const* source, size_t count, uint32_t at, float** target)
{
    for (size_t c = 0; c < count; ++c)
        target[c] = source[c] ? source[c] + at : nullptr;
}

} // namespace

void ElementImpl::ProcessPiece(uint32_t port, uint32_t at, uint32_t frames, uint32_t callFrames, float** callChannels,
                               bool enabled, uint32_t maxBlock)
{
    ImplData& d = *d_;
    ElementHost& host = *d.host;
    const uint32_t channelCount = d.channelCount;
    float** channels = callChannels;
    if (at > 0) {
        CopyMovedOn(callChannels, channelCount, at, d.pieceChannels.data());
        channels = d.pieceChannels.data();
    }

    // Side-chain slots stay null when the element offers none: the caller's array
    // holds the main bus only.
    float* const* inputs = channels;
    if (d.extraInputBuses > 0) {
        std::fill(d.callInputs.begin(), d.callInputs.end(), nullptr);
        std::copy(channels, channels + channelCount, d.callInputs.begin());
        if (float** sideChains = GetSideChainInputs())
            CopyMovedOn(sideChains, size_t(d.extraInputBuses) * channelCount, at, d.callInputs.data() + channelCount);
        inputs = d.callInputs.data();
    }
    float* const* outputs = nullptr;
    if (d.extraOutputBuses > 0) {
        if (float** extraOutputs = GetExtraOutputs()) {
            std::copy(channels, channels + channelCount, d.callOutputs.begin());
            CopyMovedOn(extraOutputs, size_t(d.extraOutputBuses) * channelCount, at,
                        d.callOutputs.data() + channelCount);
            outputs = d.callOutputs.data();
        }
    }

    // Taken and given back under the processing lock, so two threads processing on
    // one host never share these bytes.
    const bool bypass = d.bypassCrossfadeEnabled;
    ScratchBlock dryBuffer(host, bypass ? DryBufferBytes(frames, channelCount) : 0);
    ScratchBlock dryPointerBlock(host, bypass ? DryPointerBytes(channelCount) : 0);
    float** dry = static_cast<float**>(dryPointerBlock.Get());
    const bool dryPath = bypass && dry && dryBuffer.Get() && channelCount > 0;
    if (dryPath) {
        const int32_t latency = GetLatency(0);
        auto& lines = d.dryDelayLines[port];
        float* samples = static_cast<float*>(dryBuffer.Get());
        for (uint32_t c = 0; c < channelCount; ++c) {
            if (!channels[c]) {
                dry[c] = nullptr;
                continue;
            }
            float* copy = samples + size_t(c) * frames;
            std::memcpy(copy, channels[c], size_t(frames) * sizeof(float));
            if (c < lines.size()) {
                CrossfadeDelayLine<float>& line = *lines[c];
                if (static_cast<uint32_t>(latency) != line.GetDelay())
                    line.SetDelay(static_cast<uint32_t>(latency));
                line.ProcessBlock(frames, copy);
            }
            dry[c] = copy;
        }
    }

    BlockAdapter& adapter = *d.ports[port];
    adapter.BeginCall(frames, inputs, outputs, nullptr, d.startOffset, d.endOffset);

    host.SetSubBlockOffset(at);
    uint32_t runningOffset = at;
    // The adapter writes the channels in use of each sub-block; the slots past them stay null.
    ClearFrom(d.subBlockInputs, adapter.GetInputChannelsInUse());
    // Without separate outputs the output array is never handed out, so it is left as it is.
    float** subOutputs = nullptr;
    if (outputs) {
        ClearFrom(d.subBlockOutputs, adapter.GetOutputChannelsInUse());
        subOutputs = d.subBlockOutputs.data();
    }
    uint32_t n = 0;
    while (adapter.NextSubBlock(n, d.subBlockInputs.data(), subOutputs, d.subBlockStartOffset, d.subBlockEndOffset,
                                nullptr)) {
        d.framesProcessed = 0;
        while (n > 0) {
            uint32_t count = n;
            if (adapter.GetGranularity() == 0 && maxBlock != 0)
                count = std::min(n, maxBlock);
            {
                CurrentArraysGuard current(d.currentSubBlockInputs, d.currentSubBlockOutputs, d.subBlockInputs.data(),
                                           subOutputs);
                if (enabled) {
                    PoolOffsetGuard offset(host.GetPoolAllocator());
                    ProcessPort(port, count, d.subBlockInputs.data());
                }
            }
            if (d.transportSnapshotValid && d.transportSnapshot.samplePosition)
                d.transportSnapshot.samplePosition = *d.transportSnapshot.samplePosition + int64_t(count);
            if (count != callFrames) {
                runningOffset += count;
                host.SetSubBlockOffset(runningOffset);
            }
            AdvancePointers(d.subBlockInputs, count);
            if (subOutputs)
                AdvancePointers(d.subBlockOutputs, count);
            n -= count;
            d.framesProcessed += count;
        }
    }
    d.framesProcessed = 0;
    adapter.EndCall(ShouldWriteBackOutput());

    if (bypass) {
        OnProcessedSignal(frames, channels);
        OnDrySignal(frames, dry);
        if (IsActive(0) != d.lastActive) {
            d.lastActive = IsActive(0);
            d.crossfader->SetTarget(!d.lastActive);
        }
        if (dryPath)
            d.crossfader->Process(frames, dry, channels);
    }
    // The scratch goes back (pointer array first), then the lock is left.
}

void ElementImpl::GetRegionGranularity(uint32_t& frames, bool& enabled)
{
    frames = 32;
    enabled = true;
}

bool ElementImpl::ProcessRegion(RegionSource& source)
{
    Atomic::ScopedLock lock(d_->host->GetProcessingLock(), Atomic::ScopedLock::AllowedWait);
    ExecutePendingCommands();
    uint32_t granularity = 0;
    bool granular = false;
    GetRegionGranularity(granularity, granular);
    source.SetGranularity(granularity, granular);
    if (IsProcessingEnabled())
        d_->clean = false;
    bool result = false;
    try {
        result = ProcessRegionByRanges(source);
    } catch (...) {
        d_->transportSnapshotValid = false;
        throw;
    }
    d_->transportSnapshotValid = false;
    return result;
}

bool ElementImpl::ProcessRegionByRanges(RegionSource& source)
{
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;
    source.GetTimeRange(rangeStart, rangeEnd);
    if (rangeEnd <= rangeStart)
        return true;
    const std::shared_ptr<const Region> region = source.GetRegion();
    if (!region || region->IsEmpty())
        return false;

    const std::vector<RegionGroup> groups = GroupRegionLoops(*region, d_->sampleRate, GetLatency(0));
    const double rangeLength = double(rangeEnd - rangeStart);
    auto fraction = [&](int64_t frame) {
        return float(std::clamp(double(frame - rangeStart) / rangeLength, 0.0, 1.0));
    };
    const size_t n = groups.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            if (QueryFlagG())
                Reset();
            else
                ResetPorts();
        }
        const String caption = n < 2 ? String("")
                                     : String(" (region %1/%2)").ArgUInt(unsigned(i + 1)).ArgUInt(unsigned(n));
        if (!ProcessRegionSpectral(source, groups[i].region, fraction(groups[i].start), fraction(groups[i].end),
                                   caption))
            return false;
    }
    return true;
}

bool ElementImpl::ProcessRegionSpectral(RegionSource& /*source*/, const std::shared_ptr<const Region>& /*region*/,
                                        float /*startFraction*/, float /*endFraction*/, const String& /*caption*/)
{
    // No spectral rendering of its own: an element that renders regions overrides this.
    return false;
}

} // namespace DSP
