/*
 * Builds and tears down one plugin instance and answers the smaller requests made of it from two
 * sides. Calls from the host go mostly to the transform, which owns the element set, while
 * elements come back through the ElementHost methods for scratch memory, FFTs, locks, edits and
 * transport data. A few atomics (the block in progress, the last audio thread, teardown,
 * reconfiguration) decide which thread may touch processing state. The transform has to exist
 * before anything that lists elements, and it is destroyed before the pools, queue and settings
 * that elements can reach.
 */
#include "plugincore/Plugin.h"

#include "plugincore/HostInformation.h"
#include "plugincore/PluginDefinition.h"
#include "plugincore/PluginFactory.h"
#include "plugincore/PluginOperations.h"
#include "plugincore/TransformBase.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"

#include "kvbase/util/PerfLog.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ConfigFileString.h"
#include "kvbase/util/io/SpecialFolders.h"
#include "kvbase/util/threads/TaskQueue.h"

#include <algorithm>
#include <cmath>

namespace {

String HostTextOf(const String& text)
{
    return text;
}

} // namespace

// reconfiguring_ starts true and drops only near the end, so MayAccessProcessingState answers true
// to elements that ask while they are being built. If the body throws, ~Plugin does not run; only
// the members' own destructors do.
Plugin::Plugin(PluginCoreCallbackFn host, uint64_t hostReference, const String& hostText,
               const KvHostRecord& hostRecord, float sampleRate, int32_t channelFormat, uint32_t /*reserved*/,
               uint32_t diagnostic)
    : PluginCore(host, hostReference, HostTextOf(hostText), hostRecord), diagnostics_(diagnostic != 0),
      sampleRate_(sampleRate), channelFormat_(channelFormat),
      channelCount_(DSP::ChannelCountForFormat(static_cast<uint32_t>(channelFormat))),
      scratch_(String("PluginMemoryPool"), 0), fft_(String("PluginFFTPool")),
      tasks_(std::make_shared<Util::TaskQueue>(true))
{
    // The marker says an instance is being built until the constructor ends, by a throw too.
    struct ConstructionMark {
        ConstructionMark() { Util::SetSettleThread(-1); }
        ~ConstructionMark() { Util::SetSettleThread(0); }
    } mark;
    // The timing log reads its level here, never first inside a settle on the audio thread.
    Util::PerfLog::Instance();
    // A null factory means no editor host and, further down, no transform, so construction then
    // ends in the throw.
    PluginFactory* factory = GetPluginFactory(&GetHostRecord());
    if (factory != nullptr)
        editorHost_ = factory->CreateEditorHost(*this);
    settings_ = std::make_unique<Util::ConfigFile>(GetDefinition().GetSettingsLocation());
    if (diagnostics_) {
        capture_.reserve(100000);
        firstMark_ = 1;
    }
    delayCompensation_ = settings_->GetUInt(String("DelayCompensationEnable"), 1) != 0;
    // The default of -1 means not frozen and leaves frozenLatency_ unset. Zero is a real setting:
    // 0 freezes the latency at 0.
    const int32_t frozen = settings_->GetInt(String("FrozenSystemDelay"), -1);
    if (frozen >= 0)
        frozenLatency_ = frozen;
    BuildChannelPointers();
    // The factory receives this instance before transform_ is assigned. A callback during creation
    // therefore finds it null: GetStreamPosition and GetSubBlockOffset answer 0 and
    // SetSubBlockOffset does nothing.
    transform_.reset(factory != nullptr ? factory->CreateTransform(this) : nullptr);
    if (!transform_)
        throw std::runtime_error("the instance has no DSP root");
    // The steps from here on look elements up through transform_, so they cannot move above its
    // creation.
    RefreshProcessOrder();
    BuildElementParameterList();
    UpdateLatency(PluginSide::UI, false);
    UpdateLatency(PluginSide::Processing, false);
    ComputeFixedStateSize();
    // An interval of zero or less starts no timer. The callback captures this, which is why the
    // destructor deletes the timer before it drops any member.
    if (const int32_t interval = GetDefinition().GetTimerInterval(); interval > 0 && editorHost_)
        editorHost_->StartUITimer(static_cast<uint32_t>(interval), [this] { OnUITimer(); });
    LoadPersistent();
    resourceOverride_ = std::make_unique<Util::ConfigFileString>(*settings_, String("ResourceOverridePath"), String());
    ApplyResourceOverride();
    // From here on MayAccessProcessingState judges by thread, host format and audio activity.
    reconfiguring_ = false;
    diagnostics_ = false;
}

// The order matters: first the editor and the timer, which call into the instance, then the saving
// of persistent parameters while elements and settings both exist, then the elements, and last
// what they may still use.
Plugin::~Plugin()
{
    // The editor's windows are its thread's to destroy, before anything they show goes.
    RunOnUIThread([this] {
        const Atomic::ScopedLock ui(GetThreadController().GetUILock());
        CloseEditor(false);
        if (editorHost_)
            editorHost_->ReleaseCanvas();
    });
    DeleteUITimer();
    // IsTearingDown and MayAccessProcessingState answer true from here on, so elements accept
    // access from the thread that destroys them.
    exclusive_ = true;
    if (editorHost_)
        editorHost_->Unlink();
    StorePersistent();
    if (editorHost_)
        editorHost_->StopWatchingFiles();
    // It was built on settings_, so it has to go while that object is still alive.
    resourceOverride_.reset(); // writes the folder back
    elementParams_.clear();
    // Elements can still call the host interface while they are destroyed, so the task queue,
    // posted_ and the pools outlive them. reset() nulls the pointer before it deletes, so GetSet
    // already answers null during those calls.
    transform_.reset();
    capture_.clear();
    tasks_.reset();
    posted_.clear();
    settings_.reset();
    editorHost_.reset();
}

void Plugin::DeleteUITimer()
{
    if (editorHost_)
        editorHost_->DeleteUITimer();
}

void Plugin::RunOnUIThread(const std::function<void()>& work)
{
    if (editorHost_)
        editorHost_->RunOnUIThread(work);
    else
        work();
}

uint64_t Plugin::Now() const
{
    return clock_ ? clock_() : DSP::MonotonicMilliseconds();
}

// Null before the constructor has stored the transform and again once the destructor drops it, so
// callers test the result.
DSP::DSPSetBase* Plugin::GetSet() const
{
    return transform_ ? transform_->GetDSPSet() : nullptr;
}

// The pointers are borrowed from the set and dangle once it drops its elements. Null entries are
// skipped, so an index into this list may differ from a position in the set.
std::vector<DSP::Element*> Plugin::Elements() const
{
    std::vector<DSP::Element*> elements;
    if (DSP::DSPSetBase* set = GetSet())
        for (const auto& [name, element] : set->GetElements())
            if (element)
                elements.push_back(element.get());
    return elements;
}

void Plugin::StorePersistent()
{
    if (DSP::DSPSetBase* set = GetSet())
        for (const auto& [name, element] : set->GetElements())
            if (element)
                DSP::Element::SavePersistentParams(name, *element, *settings_);
}

void Plugin::LoadPersistent()
{
    if (DSP::DSPSetBase* set = GetSet())
        for (const auto& [name, element] : set->GetElements())
            if (element)
                DSP::Element::LoadPersistentParams(name, *element, *settings_);
}

// processOrder_ holds borrowed pointers, so it has to be refreshed whenever the set's elements are
// replaced.
void Plugin::RefreshProcessOrder()
{
    processOrder_ = Elements();
}

void Plugin::BuildChannelPointers()
{
    // There is at least one slot even without channels: a count of 0 gives one null pointer, a
    // count of 2 gives two.
    channelPointers_.assign(std::max<uint32_t>(channelCount_, 1), nullptr);
}

// A single element with extra bytes makes the size variable. The early return then leaves
// stateSizeFixed_ false and cachedStateSize_ as it was.
void Plugin::ComputeFixedStateSize()
{
    stateSizeFixed_ = false;
    for (DSP::Element* element : Elements())
        if (element->HasExtraBytes())
            return;
    cachedStateSize_ = GetStateSize();
    stateSizeFixed_ = true;
}

// --- host calls and small opcodes ---

void Plugin::EnterHostCall()
{
    if (editorHost_)
        editorHost_->EnterHostCall();
}

void Plugin::LeaveHostCall()
{
    if (editorHost_)
        editorHost_->LeaveHostCall();
}

void Plugin::Start()
{
    transform_->OnStart();
    uint32_t words[3] = {0, 0, 0};
    // The host fills a local array that is copied only when it returns 0, so a refused call leaves
    // hostStart_ unchanged.
    if (CallHost(kHostStart, PluginSide::Processing, words) == 0)
        std::copy(std::begin(words), std::end(words), hostStart_);
    started_ = true;
}

void Plugin::Stop()
{
    transform_->OnStop();
}

void Plugin::GetDiagnosticCapture(uint32_t* position, uint32_t* capacity, uint32_t* count, uint32_t* buffer,
                                  uint32_t& firstMark, uint32_t& secondMark)
{
    const Atomic::ScopedLock guard(&captureLock_);
    if (position)
        *position = capturePosition_;
    if (capacity)
        *capacity = 200;
    if (count)
        *count = static_cast<uint32_t>(capture_.size());
    firstMark = firstMark_;
    secondMark = secondMark_;
    if (buffer != nullptr) {
        std::copy(capture_.begin(), capture_.end(), buffer);
        // Reading with a buffer also empties the capture. The swap gives the storage back, where
        // clear() would keep the reserved capacity allocated. A null buffer only queries and
        // leaves the capture in place.
        std::vector<uint32_t>().swap(capture_);
        capturePosition_ = 0;
    }
}

void Plugin::ReportEditorWindows(void* record)
{
    const uint32_t zero = 0;
    std::memcpy(static_cast<uint8_t*>(record) + 12, &zero, 4);
}

// True only in the gap between two blocks of running audio. IsAudioRunning differs in being true
// inside a block as well, even when activityCleared_ is set.
bool Plugin::IsBetweenBlocks()
{
    return !processingNow_.load() && !activityCleared_.load() && activity_.IsRunning(Now());
}

int32_t Plugin::CallHost14(bool flag, uint32_t value)
{
    return CallHost(kHostCall14, HostCallFlagOf(flag), &value);
}

int32_t Plugin::CallHost3()
{
    return CallHost(kHostCall3, PluginSide::UI, nullptr);
}

uint32_t Plugin::HostExtension24(uint32_t value)
{
    return static_cast<uint32_t>(transform_->HostExtension24(value));
}
void Plugin::HostExtension25(float value)
{
    transform_->HostExtension25(value);
}
void Plugin::HostExtension26()
{
    transform_->HostExtension26();
}

bool Plugin::HostExtension27(KvExtension27Record& r)
{
    // byAddress is handed over as the address of the field inside the host's record, so it is
    // valid only as long as that record is.
    return transform_->HostExtension27(r.words[0], r.words[1], r.words[2], r.words[3],
                                       reinterpret_cast<intptr_t>(&r.byAddress), r.flag != 0, r.last);
}

bool Plugin::HostExtension32(uint32_t first, uint32_t second)
{
    return transform_->HostExtension32(first, second);
}

int32_t Plugin::HostExtension34(void* /*record*/)
{
    return kPluginOk;
}
int32_t Plugin::HostExtension35(void* /*record*/)
{
    return kPluginUnsupported;
}
int32_t Plugin::HostExtension36(void* /*record*/)
{
    return kPluginUnsupported;
}

int32_t Plugin::QueryInstanceInfo(KvInstanceInfoRecord& record)
{
    const std::vector<DSP::Element*> elements = Elements();
    const auto operation = static_cast<InstanceInfoOperation>(record.subOperation);
    switch (operation) {
    case InstanceInfoOperation::ElementCount:
        record.count = static_cast<uint32_t>(elements.size());
        return kPluginOk;
    case InstanceInfoOperation::Element:
        // The caller must repeat the count it got from ElementCount, which catches a list whose
        // size has changed since. With 5 elements, count 5 and index 4 succeed, while index 5 or
        // count 4 is refused.
        if (record.count != elements.size() || record.index >= elements.size())
            return kPluginUnsupported;
        CopyTextField(record.name, sizeof record.name, elements[record.index]->GetName());
        record.handle = reinterpret_cast<uintptr_t>(elements[record.index]);
        return kPluginOk;
    case InstanceInfoOperation::SettleHook: {
        // Settling runs under the processing lock, so the hook changes under it too.
        const Atomic::ScopedLock lock(GetThreadController().GetProcessingLock());
        settleHook_ = record.settleHook;
        settleUser_ = record.settleUser;
        settleFullReset_ = record.settleFullReset != 0;
        // Clearing the hook also passes a null function to the transform, so RunSettleHook is not
        // left installed with no settleHook_ to call.
        transform_->SetElementResetHook(settleHook_ != nullptr ? &Plugin::RunSettleHook : nullptr, this,
                                        settleFullReset_);
        return kPluginOk;
    }
    case InstanceInfoOperation::RedrawFlashMode:
    case InstanceInfoOperation::RedrawFlashTextOnly:
    case InstanceInfoOperation::TextDrawHook:
        // The toolkit's drawing aid is read where the windows live: set there, under the UI lock.
        return RunEditorCall([&] {
            if (editorHost_) {
                if (operation == InstanceInfoOperation::RedrawFlashMode)
                    editorHost_->SetRedrawFlashMode(record.drawMode);
                else if (operation == InstanceInfoOperation::RedrawFlashTextOnly)
                    editorHost_->SetRedrawFlashTextOnly(record.drawFlash != 0);
                else
                    editorHost_->SetTextDrawHook(record.textCallback, record.textUser);
            }
            return kPluginOk;
        });
    default:
        return kPluginUnsupported;
    }
}

void Plugin::RunSettleHook(void* user, DSP::Element* element, bool before)
{
    auto* self = static_cast<Plugin*>(user);
    self->settleHook_(self->settleUser_, element, before ? 1 : 0);
}

// --- element host ---

void Plugin::ReserveScratch(uint32_t bytes)
{
    scratch_.Reserve(bytes);
}
void* Plugin::AllocateScratch(uint32_t bytes)
{
    return scratch_.Allocate(bytes);
}
void Plugin::ReleaseScratch(void* block, uint32_t bytes)
{
    scratch_.Release(block, bytes);
}
uint32_t Plugin::GetScratchBytesInUse()
{
    return static_cast<uint32_t>(scratch_.GetRunningOffset());
}
void Plugin::PrepareFFT(uint32_t order)
{
    fft_.Prepare(static_cast<int>(order));
}
IPP::FFTState_Float* Plugin::GetFFT(uint32_t order)
{
    return fft_.Get(static_cast<int>(order));
}
uint8_t* Plugin::GetFFTWorkBuffer()
{
    return fft_.GetWorkBuffer();
}

bool Plugin::IsAudioRunning()
{
    return processingNow_.load() || (!activityCleared_.load() && activity_.IsRunning(Now()));
}

Atomic::CriticalSection& Plugin::GetProcessingLock()
{
    return GetThreadController().GetProcessingLock();
}

// The sense is inverted: 0 means the caller is the processing thread, 1 that it is not. A thread
// marked for access outside a block counts as one; otherwise a block must be in progress on the
// calling thread.
uint32_t Plugin::IsNotProcessingThread()
{
    if (IsMarkedProcessingThread())
        return 0;
    return processingNow_.load() && activity_.IsProcessingThread() ? 0 : 1;
}

bool Plugin::MayAccessProcessingState()
{
    if (processingNow_.load() && activity_.IsProcessingThread())
        return true;
    // Unlike the test above, this one also holds between blocks, for the thread that last ran
    // audio.
    if (lastAudioThread_.load() == std::this_thread::get_id() || IsMarkedProcessingThread())
        return true;
    const int32_t format = GetHostFormat();
    // These two host formats allow access from every thread, whether or not audio is running.
    if (format == 9 || format == 4)
        return true;
    // Any other thread gets in only during teardown or reconfiguration, or while no audio runs.
    return exclusive_.load() || reconfiguring_.load() || !IsAudioRunning();
}

void Plugin::OnCommandPosted(DSP::Element* element, DSP::DSPCommand* command)
{
    if (element != nullptr && command != nullptr)
        posted_.emplace_back(element, command);
}

// Removes one entry per call, because the same pair can be posted more than once: posted twice and
// released once, it stays listed once. A pair that is not listed is ignored.
void Plugin::ReleaseCommand(DSP::Element* element, DSP::DSPCommand* command)
{
    const auto found = std::find(posted_.begin(), posted_.end(), std::make_pair(element, command));
    if (found != posted_.end())
        posted_.erase(found);
}

uint32_t Plugin::GetMaxBlockSize()
{
    return static_cast<uint32_t>(GetDefinition().GetLargestBlockSize());
}

int64_t Plugin::GetStreamPosition()
{
    return transform_ ? static_cast<int64_t>(transform_->GetFallbackPosition()) : 0;
}

void Plugin::SetSubBlockOffset(uint32_t frames)
{
    if (transform_)
        transform_->SetBlockOffset(frames);
}

uint32_t Plugin::GetSubBlockOffset()
{
    return transform_ ? static_cast<uint32_t>(transform_->GetBlockOffset()) : 0;
}

void Plugin::GetTimeInfo(DSP::HostTimeInfo& info)
{
    transport_.FillTimeInfo(info);
}

checked_value<int64_t> Plugin::GetHostSamplePosition()
{
    return transport_.GetHostSamplePosition();
}

// Edits made by elements join the virtual OnParameter methods of PluginCore here, so both entry
// points take one path.
void Plugin::BeginEdit(DSP::Element* element, const String& paramName)
{
    OnParameterBeginEdit(element, paramName);
}
void Plugin::EndEdit(DSP::Element* element, const String& paramName)
{
    OnParameterEndEdit(element, paramName);
}
void Plugin::PerformEdit(DSP::Element* element, const String& paramName)
{
    OnParameterChanged(element, paramName);
}

void Plugin::GetHostCycle(checked_value<bool>& flag, checked_value<double>& first, checked_value<double>& second)
{
    flag = transport_.cycleFlag;
    first = transport_.cycleFirst;
    second = transport_.cycleSecond;
}

void Plugin::GetTimeSignature(checked_value<uint32_t>& numerator, checked_value<uint32_t>& denominator)
{
    transport_.GetTimeSignature(numerator, denominator);
}

void Plugin::CopyTransport(const KvTransport& r)
{
    // Starting from a fresh object keeps old values out: if the last record had a valid position
    // and this one has not, samplePosition is left as a new HostTransport has it, not at the
    // earlier position.
    DSP::HostTransport t;
    t.sampleRate = sampleRate_;
    t.playState = r.playState;
    t.tempo = r.tempo;
    t.timeSignatureNumerator = static_cast<uint32_t>(r.numerator);
    t.timeSignatureDenominator = static_cast<uint32_t>(r.denominator);
    if (r.positionValid != 0)
        t.samplePosition = r.position;
    if (r.samplesToNextBeatValid != 0)
        t.framesToNextBeat = r.samplesToNextBeat;
    if (r.flagEValid != 0)
        t.cycleFlag = r.flagE != 0;
    if (r.valueFValid != 0)
        t.cycleFirst = r.valueF;
    if (r.valueGValid != 0)
        t.cycleSecond = r.valueG;
    if (r.valueAValid != 0)
        t.valueA = r.valueA;
    if (r.valueBValid != 0)
        t.valueB = r.valueB;
    if (r.valueCValid != 0)
        t.valueC = r.valueC;
    if (r.valueDValid != 0)
        t.valueE = r.valueD;
    // Queries such as GetTimeInfo and GetHostCycle read this copy, so the host's record need not
    // outlive the call.
    transport_ = t;
}

// --- history ---

int32_t Plugin::GetHistoryValue()
{
    return GetDefinition().GetHostValue1();
}
