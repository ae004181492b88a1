#include "plugincore/Plugin.h"

#include "plugincore/PluginDefinition.h"
#include "plugincore/PluginFactory.h"
#include "plugincore/StateChunk.h"
#include "plugincore/TransformBase.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"

#include "kvbase/util/PerfLog.h"
#include "kvbase/util/threads/DenormalGuard.h"
#include "platform/os/ThreadPriority.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// Scope of an atomic flag that reads true for the duration.
class FlagScope {
public:
    explicit FlagScope(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    std::atomic<bool>& flag_;
};

} // namespace

void Plugin::BeginBlock(uint32_t value, void* data)
{
    transform_->BeginBlock(static_cast<intptr_t>(value), reinterpret_cast<intptr_t>(data));
}

void Plugin::EndBlock()
{
    transform_->EndBlock();
}

void Plugin::ProcessBlock(uint32_t frames, float** channels, KvTransport* transport, bool hostBlockFlag, bool offline,
                          uint32_t /*auxCount*/, float** const* /*auxChannels*/, const uint32_t* /*auxCounts*/)
{
    const Util::DenormalGuard denormals;
    hostBlockFlag_ = hostBlockFlag;
    offline_ = offline;
    activityCleared_ = false;
    const uint64_t now = Now();
    activity_.BeginProcessCall(now);
    processingNow_ = true;
    lastAudioThread_ = std::this_thread::get_id();
    pace_.OnBlock(now, frames, sampleRate_);
    // Live, a change the host made on the audio side reaches the UI side at the timer's next
    // tick; a bounce outruns the timer, so its block waits for what the tick would do.
    if ((offline || pace_.IsFasterThanRealTime()) && (deferredParamChange_.load() || followingChange_.load()))
        FollowAudioSideChangesNow();
    if (transport != nullptr)
        CopyTransport(*transport);
    transportInUse_ = true;
    // An instrument has no input: whatever the host left in its buffers must not be heard.
    for (uint32_t c = 0; c < channelPointers_.size(); ++c)
        if (channels[c] != nullptr)
            std::fill_n(channels[c], frames, 0.0f);

    for (DSP::Element* element : processOrder_)
        element->ProcessMainBus(0, nullptr);

    const uint32_t maxBlock = GetMaxBlockSize();
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t n = NextSubBlockFrames(transform_->GetFramesProcessed(), frames - done, maxBlock);
        for (uint32_t c = 0; c < channelPointers_.size(); ++c)
            channelPointers_[c] = channels[c] != nullptr ? channels[c] + done : nullptr;
        transform_->ProcessChunk(n, channelPointers_.data());
        done += n;
        if (transport_.samplePosition.IsValid())
            transport_.samplePosition = transport_.samplePosition.Value() + n;
    }

    hostBlockFlag_ = false;
    offline_ = false;
    queuedSinceBlock_ = 0;
    processingNow_ = false;
    int32_t expected = 1;
    if (pendingLatency_[0].compare_exchange_strong(expected, 0))
        UpdateLatency(PluginSide::Processing, true);
    transportInUse_ = false;
    activity_.EndProcessCall();
}

void Plugin::QueueMIDI(uint32_t count, const uint32_t* events, const uint32_t* offsets)
{
    const Util::DenormalGuard denormals;
    activityCleared_ = false;
    activity_.BeginProcessCall(Now());
    processingNow_ = true;
    lastAudioThread_ = std::this_thread::get_id();
    // The product's queue only grows when it overflows: what does not fit is dropped here.
    const uint32_t room = kMIDIQueueEvents - std::min(queuedSinceBlock_, kMIDIQueueEvents);
    const uint32_t taken = std::min(count, room);
    if (taken < count)
        droppedMIDI_.fetch_add(count - taken);
    if (taken > 0) {
        transform_->QueueMIDI(taken, events, offsets);
        queuedSinceBlock_ += taken;
    }
    processingNow_ = false;
    activity_.EndProcessCall();
}

void Plugin::UpdateLatency(PluginSide side, bool notify)
{
    if (!transform_)
        return;
    const uint32_t index = IndexOfSide(side);
    uint32_t raw = 0;
    for (DSP::Element* element : processOrder_)
        if (transform_->Query(reinterpret_cast<void*>(static_cast<uintptr_t>(index)), element))
            raw += static_cast<uint32_t>(std::max<int32_t>(element->GetLatency(static_cast<int32_t>(index)), 0));
    uint32_t value = raw;
    if (!delayCompensation_)
        value = 0;
    else if (frozenLatency_.IsValid())
        value = static_cast<uint32_t>(frozenLatency_.Value());
    if (value != reportedLatency_[index]) {
        reportedLatency_[index] = value;
        if (notify)
            NotifyHostLatency(side, value);
    }
    rawLatency_[index] = raw;
}

uint32_t Plugin::GetLatency(PluginSide side)
{
    return reportedLatency_[IndexOfSide(side)];
}

uint32_t Plugin::ResetAndGetLatency(PluginSide side)
{
    for (DSP::Element* element : Elements())
        element->Reset();
    UpdateLatency(PluginSide::Processing, false);
    UpdateLatency(PluginSide::UI, false);
    return GetLatency(side);
}

void Plugin::SettlePendingLatency(PluginSide side)
{
    int32_t expected = 1;
    if (side == PluginSide::Processing && pendingLatency_[0].compare_exchange_strong(expected, 0)) {
        UpdateLatency(PluginSide::Processing, true);
    } else if (side == PluginSide::UI && pendingLatency_[1].compare_exchange_strong(expected, 0)) {
        if (DSP::DSPSetBase* set = GetSet())
            set->PollParameterChanges();
        UpdateLatency(PluginSide::UI, true);
    }
}

void Plugin::NotifyLatencyChanged(int32_t side)
{
    if (!transform_ || rebuilding_)
        return;
    DSP::DSPSetBase* set = GetSet();
    // The elements name the side by its index.
    if (side == int32_t(IndexOfSide(PluginSide::Processing))) {
        pendingLatency_[1].exchange(1);
        UpdateLatency(PluginSide::Processing, true);
        if (!reconfiguring_ && IsAudioRunning()) {
            deferredParamChange_ = true;
            return;
        }
        if (set)
            set->PollParameterChanges();
        int32_t expected = 1;
        if (pendingLatency_[1].compare_exchange_strong(expected, 0)) {
            if (set)
                set->PollParameterChanges();
            UpdateLatency(PluginSide::UI, true);
        }
    } else if (side == int32_t(IndexOfSide(PluginSide::UI))) {
        pendingLatency_[0].exchange(1);
        UpdateLatency(PluginSide::UI, true);
        if (reconfiguring_ || !IsAudioRunning()) {
            int32_t expected = 1;
            if (pendingLatency_[0].compare_exchange_strong(expected, 0))
                UpdateLatency(PluginSide::Processing, true);
        }
    }
}

void Plugin::onSettle()
{
    const Util::PerfLogScope timing(Util::PerfLog::Instance(), 0, "onSettle");
    // The marker names the settling thread for the settle's length, and is restored also when
    // the settle is nested in another one or leaves by a throw.
    struct SettleMark {
        const int32_t saved = Util::GetSettleThread();
        SettleMark() { Util::SetSettleThread(static_cast<int32_t>(Platform::Os::CurrentThreadId())); }
        ~SettleMark() { Util::SetSettleThread(saved); }
    } mark;
    transform_->Settle();
}

void Plugin::SetActive(PluginSide side, bool active, bool keepRunningState)
{
    if (!active && !keepRunningState) {
        processingNow_ = false;
        activityCleared_ = true;
    }
    if (active && !keepRunningState) {
        if (side == PluginSide::UI) {
            const Atomic::ScopedLock lock(GetThreadController().GetProcessingLock());
            const FlagScope exclusive(exclusive_);
            onSettle();
        } else {
            onSettle();
        }
    }
    if (side == PluginSide::Processing) {
        transform_->OnAudioActive(active ? 1 : 0);
        if (editorHost_ && IsEditorOpen())
            editorHost_->OnAudioActiveChanged(active);
    } else {
        transform_->OnEditorActive(active ? 1 : 0);
        if (editorHost_ && IsEditorOpen())
            editorHost_->OnEditorActivation(active, !keepRunningState);
    }
}

bool Plugin::ApplyFormat(float sampleRate, int32_t channelFormat, bool force)
{
    if (!force && sampleRate == sampleRate_ && channelFormat == channelFormat_)
        return true;
    const Atomic::ScopedLock processing(GetThreadController().GetProcessingLock());
    const Atomic::ScopedLock ui(GetThreadController().GetUILock());
    const FlagScope exclusive(exclusive_);
    processingNow_ = false;
    activityCleared_ = true;

    // A save that fails once is tried again before the sound is given up.
    std::vector<uint8_t> saved;
    bool haveState = false;
    for (int attempt = 0; attempt < 2 && !haveState; ++attempt) {
        saved.assign(GetStateSize(), 0);
        haveState = GetFullState(static_cast<uint32_t>(saved.size()), saved.data());
    }
    StorePersistent();
    transform_->BeforeReconfigure();

    // The new format is built beside the running one and takes its place only once it stands
    // with the state restored: a failure (out of memory at a high rate) leaves the instance
    // as it was, at its old rate.
    const float oldRate = sampleRate_;
    const int32_t oldFormat = channelFormat_;
    std::unique_ptr<DSP::TransformBase> previous;
    const auto useFormat = [this](float rate, int32_t format) {
        sampleRate_ = rate;
        channelFormat_ = format;
        channelCount_ = DSP::ChannelCountForFormat(static_cast<uint32_t>(format));
        BuildChannelPointers();
    };
    const auto adopt = [this] {
        if (settleHook_ != nullptr)
            transform_->SetElementResetHook(&Plugin::RunSettleHook, this, settleFullReset_);
        RefreshProcessOrder();
        BuildElementParameterList();
        NotifyLatencyChanged(0);
    };
    try {
        PluginFactory* factory = GetPluginFactory(&GetHostRecord());
        if (factory == nullptr)
            return false;
        std::unique_ptr<DSP::TransformBase> fresh;
        {
            // Elements being built report latency changes while the process order still
            // names the running ones; the order is refreshed once they all stand.
            const FlagScope rebuilding(rebuilding_);
            useFormat(sampleRate, channelFormat);
            fresh.reset(factory->CreateTransform(this));
            if (!fresh)
                throw std::bad_alloc();
            fresh->Reconfigure(sampleRate, static_cast<uint32_t>(channelFormat));
        }
        // The handles name the running elements: gone before their elements may go.
        elementParams_.clear();
        previous = std::exchange(transform_, std::move(fresh));
        adopt();
        LoadPersistent();
        // A state that does not carry across is a failed change too.
        if (haveState && !SetState(static_cast<uint32_t>(saved.size()), saved.data()))
            throw std::runtime_error("the state did not carry across the format change");
    } catch (...) {
        elementParams_.clear();
        if (previous)
            transform_ = std::move(previous);
        ForgetCommandsOfGoneElements();
        useFormat(oldRate, oldFormat);
        adopt();
        ComputeFixedStateSize();
        transform_->AfterReconfigure();
        return false;
    }
    if (HasEditor()) {
        // The editor's views still point into the previous elements: they stay until the UI
        // timer has made the editor again.
        retiredTransform_ = std::move(previous);
        rebuildPending_ = true;
    }
    previous.reset();
    ForgetCommandsOfGoneElements();
    ComputeFixedStateSize();
    transform_->AfterReconfigure();
    return haveState;
}

void Plugin::ForgetCommandsOfGoneElements()
{
    // Commands posted to elements that are gone went with them.
    const std::vector<DSP::Element*> live = Elements();
    std::erase_if(posted_, [&live](const std::pair<DSP::Element*, DSP::DSPCommand*>& entry) {
        return std::find(live.begin(), live.end(), entry.first) == live.end();
    });
}

int32_t Plugin::ApplyFormatGuarded(float sampleRate, int32_t channelFormat, bool force)
{
    reconfiguring_ = true;
    struct Clear {
        std::atomic<bool>& flag;
        ~Clear() { flag = false; }
    } clear {reconfiguring_};
    return ApplyFormat(sampleRate, channelFormat, force) ? kPluginOk : kPluginUnsupported;
}

int32_t Plugin::Reconfigure(PluginSide /*side*/, float sampleRate, int32_t channelFormat)
{
    if (!IsSupportedSampleRate(sampleRate) || channelFormat != 1)
        return kPluginUnsupported;
    if ((sampleRate == sampleRate_ && channelFormat == channelFormat_) || reconfiguring_)
        return kPluginOk;
    return ApplyFormatGuarded(sampleRate, channelFormat, false);
}

int32_t Plugin::Reinitialize()
{
    return reconfiguring_ ? kPluginOk : ApplyFormatGuarded(sampleRate_, channelFormat_, true);
}

void Plugin::FollowAudioSideChangesNow()
{
    RunOnUIThread([this] {
        const Atomic::ScopedLock ui(GetThreadController().GetUILock());
        if (!deferredParamChange_.exchange(false))
            return;
        if (DSP::DSPSetBase* set = GetSet())
            set->PollParameterChanges();
        OnStateChanged();
    });
}

void Plugin::OnUITimer()
{
    if (!started_)
        return;
    // The rebuilt editor is the one a deferred change is told to.
    if (rebuildPending_)
        RebuildEditor();
    DSP::DSPSetBase* set = GetSet();
    if (deferredParamChange_.load()) {
        // Marked before the change is taken, so that a bounce's block that finds it taken waits
        // for this tick to finish following it.
        followingChange_ = true;
        if (deferredParamChange_.exchange(false)) {
            if (set)
                set->PollParameterChanges();
            OnStateChanged();
        }
        followingChange_ = false;
    }
    if (set)
        set->ServiceUI();
    transform_->OnUITick();
    SettlePendingLatency(PluginSide::UI);
}
