/*
 * Carries traffic between an instance and its host in both directions. Outgoing calls pass through
 * CallHost and the wrapper's operators into Invoke, which brackets the host function with
 * EnterHostCall and LeaveHostCall. Incoming state records are split by sub-operation onto the
 * virtual state methods, with the outcome written back into the same record. The remaining helpers
 * pack arguments on the stack and hand the host a pointer to them, so that pointer is good only
 * until the call returns.
 */
#include "plugincore/PluginCore.h"

#include "plugincore/PluginDefinition.h"
#include "plugincore/PluginFactory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

int32_t PluginCore::HookCallWrapper::operator()(uint32_t opcode, PluginSide side, uint64_t reference,
                                                void* arguments) const
{
    return Invoke(opcode, IndexOfSide(side), reference, arguments);
}

int32_t PluginCore::HookCallWrapper::operator()(uint32_t opcode, HostCallFlag flag, uint64_t reference,
                                                void* arguments) const
{
    return Invoke(opcode, OperationCode(flag), reference, arguments);
}

int32_t PluginCore::HookCallWrapper::Invoke(uint32_t opcode, uint32_t index, uint64_t reference, void* arguments) const
{
    // Thrown before EnterHostCall, so a missing host function never leaves the bracket open.
    if (host == nullptr)
        throw std::logic_error("host callback used before it was set");
    instance->EnterHostCall();
    // The destructor runs after the host's result has been taken, and also if the call leaves by a
    // throw, so enter and leave stay paired.
    struct Leave {
        PluginCore* instance;
        ~Leave() { instance->LeaveHostCall(); }
    } leave {instance};
    return host(kPluginMagic, opcode, index, reinterpret_cast<void*>(static_cast<uintptr_t>(reference)), arguments);
}

// The language and the definition are chosen from the member copy of the record, not the
// parameter, so hostRecord_ must stay declared ahead of them.
PluginCore::PluginCore(PluginCoreCallbackFn host, uint64_t hostReference, const String& hostText,
                       const KvHostRecord& record)
    : hostRecord_(record), language_(ChoosePluginLanguage(hostRecord_)),
      definition_(GetPluginDefinition(&hostRecord_)), callback_ {this, host}, hostReference_(hostReference),
      hostText_(hostText), hostFormat_(hostRecord_.formatCode),
      controller_(std::make_unique<ThreadController>(String("PluginCore")))
{
}

PluginCore::~PluginCore()
{
    // The controller goes while the callback is still set; after the next line a host call would
    // throw in Invoke.
    controller_.reset();
    callback_ = {};
}

bool PluginCore::CompareState(uint32_t /*size*/, const void* /*data*/, float /*tolerance*/, bool& match)
{
    // Without an override, a comparison succeeds and reports a difference, so the record gets
    // match 0 and is not marked failed.
    match = false;
    return true;
}

int32_t PluginCore::HandleStateCall(KvStateRecord& record)
{
    switch (record.subOperation) {
    case kStateSize:
        record.size = GetStateSize();
        return kPluginOk;
    case kStateWrite:
    case kStateWriteFull:
    case kStateRestore: {
        // A null buffer is accepted only with size 0, which is passed on to the state method to
        // judge.
        if (record.data == nullptr && record.size != 0) {
            record.failed = 1;
            return kPluginNoRecord;
        }
        bool done = false;
        if (record.subOperation == kStateWrite)
            done = GetState(record.size, record.data);
        else if (record.subOperation == kStateWriteFull)
            done = GetFullState(record.size, record.data);
        else
            done = SetState(record.size, record.data);
        // A refused save or restore shows only in the record; the return code stays kPluginOk.
        if (!done)
            record.failed = 1;
        return kPluginOk;
    }
    case kStateCompare: {
        if (record.data == nullptr && record.size != 0) {
            record.failed = 1;
            return kPluginNoRecord;
        }
        bool match = false;
        if (CompareState(record.size, record.data, record.tolerance, match))
            record.match = match ? 1 : 0;
        else
            record.failed = 1;
        return kPluginOk;
    }
    default:
        return kPluginUnsupported;
    }
}

void PluginCore::NotifyHostLatency(PluginSide side, uint32_t latency)
{
    CallHost(kHostLatency, side, &latency);
}

bool PluginCore::CanResizeEditor() const
{
    // Starts at 0 so that a host that writes nothing counts as a refusal; the call's return code
    // is not looked at.
    uint8_t answer = 0;
    CallHost(kHostCanResize, PluginSide::UI, &answer);
    return answer != 0;
}

void PluginCore::RequestEditorSize(int32_t width, int32_t height) const
{
    const PluginDefinition& definition = GetDefinition();
    // Limits that are not set are skipped. The lower one is applied last and so wins a conflict:
    // with limits 400 and 1000, 1200 becomes 1000 and 300 becomes 400.
    const auto limit = [](int32_t value, checked_value<int32_t> low, checked_value<int32_t> high) {
        if (high)
            value = std::min(value, *high);
        if (low)
            value = std::max(value, *low);
        return value;
    };
    int32_t size[2] = {limit(width, definition.GetMinEditorWidth(), definition.GetMaxEditorWidth()),
                       limit(height, definition.GetMinEditorHeight(), definition.GetMaxEditorHeight())};
    CallHost(kHostResize, PluginSide::UI, size);
}

int32_t PluginCore::SendHostMessage(PluginSide side, uint32_t code, uint64_t first, uint64_t second)
{
    KvHostMessageRecord message {code, 0, first, second};
    return CallHost(kHostMessage, side, &message);
}

float PluginCore::GetHostDSPSeconds()
{
    float seconds = 0.0f;
    // Any nonzero status discards whatever the host wrote and yields 0.
    return CallHost(kHostDSPSeconds, PluginSide::UI, &seconds) == 0 ? seconds : 0.0f;
}

float PluginCore::GetHostUISeconds()
{
    float seconds = 0.0f;
    return CallHost(kHostUISeconds, PluginSide::UI, &seconds) == 0 ? seconds : 0.0f;
}

String PluginCore::FormatText(int32_t code)
{
    static const char* const kTexts[] = {"SA",     "DX",     "VST",    "DPM-RT", "DPM-AS", "TDM",
                                         "AAX-RT", "AAX-AS", "AAX-TI", "AU",     "MAS",    "VST3"};
    // The code is the table index, so entry order matters: 2 gives "VST", while 12 and negative
    // codes give "?".
    if (code < 0 || code >= static_cast<int32_t>(std::size(kTexts)))
        return String("?");
    return String(kTexts[code]);
}

String PluginCore::GetHostFormatCode() const
{
    return FormatText(hostFormat_);
}
