/*
 * Turns a host call, made of an opcode and untyped pointers, into an operation on a plugin
 * instance. Information and creation requests need no instance and are answered first, and
 * destruction has its own path. Other opcodes pass the table in ChecksFor and the side test in
 * IndexAllowed before Run casts the argument to its record. Dispatch picks the locks and Run takes
 * none, except that UI-side editor calls go through Plugin::RunEditorCall, which locks on the UI
 * thread. Nothing is kept here between calls; the locks belong to the instance's ThreadController.
 */
#include "plugincore/PluginDispatcher.h"

#include "plugincore/HostInformation.h"
#include "plugincore/Plugin.h"
#include "plugincore/PluginDefinition.h"
#include "plugincore/PluginFactory.h"
#include "plugincore/PluginOperations.h"

#include "kvbase/util/threads/CriticalSection.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Which indices an opcode takes: either side, one of them, or any index at all.
enum class SidesAllowed { Either, Processing, UI, Any };

// The record's text up to its first NUL and never past the field.
String FieldText(const char* field, size_t size)
{
    return String(field, static_cast<unsigned>(strnlen(field, size)));
}

// Opcode 0: 5 for a null argument or information pointer, else 0.
int32_t FillPluginInfo(const KvInfoRequest* request)
{
    if (request == nullptr)
        return kPluginNoRecord;
    // The caller's record is not ours to write: terminate a copy.
    KvHostRecord host = request->host;
    // Ends the options text inside the field even if the host filled all its bytes; the last byte
    // is given up for that.
    host.options[sizeof host.options - 1] = '\0';
    // The definition is looked up before the information pointer is tested, so a request with a
    // null pointer still performs the lookup and then reports kPluginNoRecord.
    const PluginDefinition* definition = GetPluginDefinition(&host);
    if (request->info == nullptr)
        return kPluginNoRecord;
    WriteHostInformation(*definition, static_cast<uint8_t*>(request->info));
    return kPluginOk;
}

int32_t CreateInstance(const KvCreationRecord& record)
{
    // The slot is tested and cleared before anything can fail, so a refused format, a missing
    // factory or an exception caught further out leaves the host with a null instance.
    if (record.instanceSlot == nullptr)
        return kPluginNoRecord;
    *record.instanceSlot = nullptr;
    // Only channel format 1 can be created here, and the sample rate must be one the Plugin class
    // accepts; both are settled before the factory is asked for.
    if (!Plugin::IsSupportedSampleRate(record.sampleRate) || record.channelFormat != 1)
        return kPluginUnsupported;
    PluginCreationArgs args;
    args.host = record.hostCallback;
    args.hostReference = record.hostReference;
    // The host's text and record are copied into args, so the termination on the next lines
    // changes our copy and not the host's memory.
    args.hostText = FieldText(record.hostText, sizeof record.hostText);
    args.hostRecord = record.host;
    args.hostRecord.options[sizeof args.hostRecord.options - 1] = '\0';
    args.sampleRate = record.sampleRate;
    args.channelFormat = record.channelFormat;
    args.reserved = record.reserved;
    args.diagnostic = record.diagnostic;
    // The factory is chosen with the terminated copy of the record, the same one the new plugin
    // receives in args.
    PluginFactory* factory = GetPluginFactory(&args.hostRecord);
    // On success the host owns the instance through its slot, until the destroy opcode brings it
    // back to DestroyInstance. No factory and a null plugin both end as kPluginUnsupported.
    Plugin* plugin = factory != nullptr ? factory->CreatePlugin(args) : nullptr;
    *record.instanceSlot = static_cast<PluginCore*>(plugin);
    return plugin != nullptr ? kPluginOk : kPluginUnsupported;
}

void DestroyInstance(PluginCore* core)
{
    // A core that is not a Plugin has neither the teardown step nor the UI timer used below, so it
    // is simply deleted.
    auto* plugin = dynamic_cast<Plugin*>(core);
    if (plugin == nullptr) {
        delete core;
        return;
    }
    // Wait for a block or UI call still inside the instance, then take it down without locks.
    plugin->SetExclusiveForTeardown();
    {
        // Taking each lock once is the wait itself: a call that holds one has to finish first. The
        // inner scope releases both before the delete, because the locks belong to the object
        // being destroyed. The order, processing then UI, matches Dispatch.
        const Atomic::ScopedLock processing(plugin->GetThreadController().GetProcessingLock());
        const Atomic::ScopedLock ui(plugin->GetThreadController().GetUILock());
    }
    // The timer goes while the plugin is still whole, so it cannot outlive the object it serves.
    plugin->DeleteUITimer();
    delete plugin;
}

// Opcode 33: the definition's host list. The caller's buffers must hold the whole answer.
int32_t QueryDefinition(const PluginDefinition& d, KvDefinitionQuery& q)
{
    const auto index = static_cast<int32_t>(q.index);
    switch (static_cast<DefinitionQueryOperation>(q.subOperation)) {
    case DefinitionQueryOperation::HostListCount:
        q.count = static_cast<uint32_t>(d.GetHostListCount());
        return kPluginOk;
    case DefinitionQueryOperation::HostListValue:
        q.value = d.GetHostListValue(index);
        return kPluginOk;
    case DefinitionQueryOperation::HostListValue2:
        q.value = d.GetHostListValue2(index);
        return kPluginOk;
    case DefinitionQueryOperation::HostListEntry: {
        // Both buffers are required, even for an entry without bytes, and are tested before either
        // is written, so a refused query leaves them untouched.
        if (q.text == nullptr || q.bytes == nullptr)
            return kPluginNoRecord;
        String name;
        std::vector<uint8_t> bytes;
        d.GetHostListEntry(index, name, bytes);
        std::memcpy(q.text, name.CStr(), name.Length() + 1);
        std::copy(bytes.begin(), bytes.end(), q.bytes);
        return kPluginOk;
    }
    case DefinitionQueryOperation::HostListCurrent:
        q.value = d.GetHostListCurrent();
        return kPluginOk;
    case DefinitionQueryOperation::HostListName: {
        if (q.text == nullptr)
            return kPluginNoRecord;
        const String name = d.GetHostListName();
        std::memcpy(q.text, name.CStr(), name.Length() + 1);
        return kPluginOk;
    }
    default:
        return kPluginUnsupported;
    }
}

// Expects Dispatch to have checked the call and the locks to be held. Opcodes that ChecksFor marks
// as needing a record use args without a test; those not so marked test it here if they read it.
int32_t Run(PluginCore& core, uint32_t opcode, PluginSide side, void* args)
{
    switch (opcode) {
    case kOpcodeDiagnosticCapture: {
        if (args == nullptr)
            return kPluginNoRecord;
        auto& r = *static_cast<KvDiagnosticRecord*>(args);
        core.GetDiagnosticCapture(r.position, r.capacity, r.count, r.buffer, r.firstMark, r.secondMark);
        return kPluginOk;
    }
    // No work of their own: the effect is that Dispatch waited for the side's lock, so a call that
    // was holding it has finished by the time this returns.
    case kOpcodeLockOnlyA:
    case kOpcodeLockOnlyB:
        return kPluginOk;
    case kOpcodeStart:
        core.Start();
        return kPluginOk;
    case kOpcodeStop:
        core.Stop();
        return kPluginOk;
    case kOpcodeParameterCount:
    case kOpcodeParameterInfo:
    case kOpcodeGetParameter:
    case kOpcodeSetParameter:
    case kOpcodeElementParameterCount:
    case kOpcodeElementParameterInfo:
    case kOpcodeGetElementParameter:
    case kOpcodeSetElementParameter:
        return core.HandleParameterCall(opcode, side, args);
    case kOpcodeEditorWindows:
        core.ReportEditorWindows(args);
        return kPluginOk;
    case kOpcodeSetFormat: {
        const auto& r = *static_cast<KvFormatRecord*>(args);
        return core.Reconfigure(side, r.sampleRate, r.channelFormat);
    }
    case kOpcodeGetLatency:
        *static_cast<uint32_t*>(args) = core.GetLatency(side);
        return kPluginOk;
    case kOpcodeResetLatency:
        *static_cast<uint32_t*>(args) = core.ResetAndGetLatency(side);
        return kPluginOk;
    case kOpcodeSetActive: {
        // The record is two 32-bit words, and any nonzero value counts as true: {2, 0} becomes
        // true and false.
        const auto* words = static_cast<const uint32_t*>(args);
        core.SetActive(side, words[0] != 0, words[1] != 0);
        return kPluginOk;
    }
    case kOpcodeSettle:
        core.onSettle();
        return kPluginOk;
    case kOpcodeProcessBlock: {
        if (args == nullptr)
            return kPluginNoRecord;
        auto& r = *static_cast<KvBlockRecord*>(args);
        // An empty block succeeds before the channel pointers are looked at, and neither
        // BeginBlock nor EndBlock runs for it.
        if (r.frames == 0)
            return kPluginOk;
        // Every pointer the block reads, before any of it runs.
        if (r.channels == nullptr)
            return kPluginNoRecord;
        for (uint32_t c = 0; c < core.GetChannelCount(); ++c)
            if (r.channels[c] == nullptr)
                return kPluginNoRecord;
        // BeginBlock comes before the processing and EndBlock after it, all under the one lock
        // Dispatch holds, so other calls that need that lock cannot come between them.
        core.BeginBlock(r.beginValue, r.beginData);
        // At most 16 auxiliary entries are passed on: a host count of 20 becomes 16, and 3 stays
        // 3.
        core.ProcessBlock(r.frames, r.channels, r.transport, r.hostBlockFlag != 0, r.offline != 0,
                          std::min<uint32_t>(r.auxCount, 16), r.auxChannels, r.auxChannelCounts);
        core.EndBlock();
        return kPluginOk;
    }
    case kOpcodeQueueMIDI: {
        if (args == nullptr)
            return kPluginNoRecord;
        const auto& r = *static_cast<KvMIDIRecord*>(args);
        // With no events the two arrays may be null; they are required only when there is
        // something to queue.
        if (r.count == 0)
            return kPluginOk;
        if (r.events == nullptr || r.offsets == nullptr)
            return kPluginNoRecord;
        core.QueueMIDI(r.count, r.events, r.offsets);
        return kPluginOk;
    }
    case kOpcodeExtension24: {
        if (args == nullptr)
            return kPluginNoRecord;
        // The same word is input and answer: the hook receives the host's value and its result
        // overwrites it.
        auto* word = static_cast<uint32_t*>(args);
        *word = core.HostExtension24(*word);
        return kPluginOk;
    }
    case kOpcodeExtension25:
        if (args == nullptr)
            return kPluginNoRecord;
        core.HostExtension25(*static_cast<const float*>(args));
        return kPluginOk;
    case kOpcodeExtension26:
        core.HostExtension26();
        return kPluginOk;
    case kOpcodeExtension27: {
        if (args == nullptr)
            return kPluginNoRecord;
        auto& r = *static_cast<KvExtension27Record*>(args);
        // The flag is reduced to 0 or 1 before the hook sees the record, so a host value of 5
        // arrives as 1; the result is written back in the same form.
        r.flag = r.flag != 0 ? 1 : 0;
        r.result = core.HostExtension27(r) ? 1 : 0;
        return kPluginOk;
    }
    case kOpcodeEditor:
        return core.HandleEditorCall(*static_cast<KvEditorRecord*>(args));
    // The returned bool is dropped and the status is kPluginOk either way, so the status does not
    // tell the host whether the key was used. Mouse events below work alike.
    case kOpcodeKeyEvent:
        core.HandleKeyEvent(*static_cast<KvKeyRecord*>(args));
        return kPluginOk;
    case kOpcodeMouseEvent:
        core.HandleMouseEvent(*static_cast<KvMouseRecord*>(args));
        return kPluginOk;
    case kOpcodeState:
        return core.HandleStateCall(*static_cast<KvStateRecord*>(args));
    case kOpcodeExtension32: {
        // The answer is written only when the hook returns false; otherwise the field keeps what
        // the caller put there.
        auto& r = *static_cast<KvExtension32Record*>(args);
        if (!core.HostExtension32(r.first, r.second))
            r.answer = 1;
        return kPluginOk;
    }
    case kOpcodeDefinitionQuery:
        return QueryDefinition(core.GetDefinition(), *static_cast<KvDefinitionQuery*>(args));
    // The first 32-bit word of the record is zeroed before the hook runs, so the hook cannot take
    // input from it, and a hook that writes nothing leaves 0 there.
    case kOpcodeExtension34:
        *static_cast<uint32_t*>(args) = 0;
        return core.HostExtension34(args);
    case kOpcodeExtension35:
        return core.HostExtension35(args);
    case kOpcodeExtension36:
        return core.HostExtension36(args);
    case kOpcodeHostMessage: {
        const auto& r = *static_cast<KvHostMessageRecord*>(args);
        return core.HandleHostMessage(side, r.code, r.first, r.second);
    }
    default:
        return kPluginUnsupported;
    }
}

struct Check {
    // True makes Dispatch refuse a null argument, which is what lets Run dereference it untested.
    // An opcode that changes this to false needs its own test in Run.
    bool record;
    SidesAllowed sides;
    bool lock;
};

// Per opcode: whether a record is needed, which side indices pass, whether a lock is taken.
std::optional<Check> ChecksFor(uint32_t opcode)
{
    switch (opcode) {
    case kOpcodeDiagnosticCapture:
        return Check {false, SidesAllowed::Either, true};
    case kOpcodeLockOnlyA:
    case kOpcodeLockOnlyB:
    case kOpcodeStart:
    case kOpcodeStop:
        return Check {false, SidesAllowed::Either, true};
    case kOpcodeParameterCount:
    case kOpcodeParameterInfo:
    case kOpcodeGetParameter:
    case kOpcodeSetParameter:
    case kOpcodeElementParameterCount:
    case kOpcodeElementParameterInfo:
    case kOpcodeGetElementParameter:
    case kOpcodeSetElementParameter:
    case kOpcodeEditorWindows:
    case kOpcodeSetFormat:
    case kOpcodeGetLatency:
    case kOpcodeResetLatency:
    case kOpcodeSetActive:
    case kOpcodeDefinitionQuery:
    case kOpcodeExtension34:
    case kOpcodeExtension35:
    case kOpcodeExtension36:
    case kOpcodeHostMessage:
        return Check {true, SidesAllowed::Either, true};
    case kOpcodeSettle:
        return Check {false, SidesAllowed::Processing, true};
    // No record is demanded here because Run tests the pointer itself for these two opcodes.
    case kOpcodeProcessBlock:
    case kOpcodeQueueMIDI:
        return Check {false, SidesAllowed::Processing, true};
    case kOpcodeExtension24:
    case kOpcodeExtension25:
    case kOpcodeExtension26:
    case kOpcodeExtension27:
        return Check {false, SidesAllowed::Any, true};
    case kOpcodeEditor:
    case kOpcodeKeyEvent:
    case kOpcodeMouseEvent:
    case kOpcodeState:
    case kOpcodeExtension32:
        return Check {true, SidesAllowed::UI, true};
    case kOpcodeInstanceInfo:
        return Check {true, SidesAllowed::Either, false};
    // An opcode inside the valid range but without an entry ends as kPluginUnsupported, while one
    // past the last opcode gets kPluginUnknownOpcode. A new opcode needs an entry here as well as
    // a case in Run.
    default:
        return std::nullopt;
    }
}

bool IndexAllowed(SidesAllowed sides, uint32_t index)
{
    switch (sides) {
    case SidesAllowed::Either:
        return SideOfIndex(index).has_value();
    case SidesAllowed::Processing:
        // SideOfIndex gives an empty optional for an index that names no side, and that compares
        // unequal to both sides, so such an index is refused here and in the UI case.
        return SideOfIndex(index) == PluginSide::Processing;
    case SidesAllowed::UI:
        return SideOfIndex(index) == PluginSide::UI;
    case SidesAllowed::Any:
        return true;
    }
    return false;
}

int32_t Dispatch(int32_t magic, uint32_t opcode, uint32_t index, void* instance, void* arguments)
{
    if (magic != kPluginMagic)
        return kPluginWrongMagic;
    if (opcode > kPluginLastOpcode)
        return kPluginUnknownOpcode;
    if (opcode == kOpcodePluginInfo)
        return FillPluginInfo(static_cast<const KvInfoRequest*>(arguments));
    if (opcode == kOpcodeCreate)
        return arguments == nullptr ? kPluginNoRecord : CreateInstance(*static_cast<KvCreationRecord*>(arguments));
    // This cast is valid only because CreateInstance stores the pointer as a PluginCore*; storing
    // a Plugin* in the slot could give a different address.
    auto* core = static_cast<PluginCore*>(instance);
    if (core == nullptr)
        return kPluginNoInstance;
    // Handled before the table, so the side index is not checked and no lock is held;
    // DestroyInstance does its own waiting.
    if (opcode == kOpcodeDestroy) {
        DestroyInstance(core);
        return kPluginOk;
    }
    // The order of the tests decides the status: an editor call with a null record and a
    // processing index reports kPluginNoRecord, not kPluginWrongIndex.
    const std::optional<Check> check = ChecksFor(opcode);
    if (!check)
        return kPluginUnsupported;
    if (check->record && arguments == nullptr)
        return kPluginNoRecord;
    if (!IndexAllowed(check->sides, index))
        return kPluginWrongIndex;
    // The opcodes that take any index do not read it; past the UI side they run as the audio
    // side does, under the processing lock.
    const PluginSide side = SideOfIndex(index).value_or(PluginSide::Processing);
    // Answered before any lock is taken, so it does not wait for a running block and may run
    // alongside one.
    if (opcode == kOpcodeInstanceInfo)
        return core->QueryInstanceInfo(*static_cast<KvInstanceInfoRecord*>(arguments));
    // A core that is not a Plugin has no RunEditorCall, so its editor opcodes fall past the test
    // below and run on this thread under the UI lock.
    ThreadController& locks = core->GetThreadController();
    // The editor's calls run where its windows live, taking the UI lock there: this thread
    // waits holding none, or the two would wait for each other.
    if (side == PluginSide::UI && (opcode == kOpcodeEditor || opcode == kOpcodeKeyEvent ||
                                   opcode == kOpcodeMouseEvent || opcode == kOpcodeHostMessage))
        if (auto* plugin = dynamic_cast<Plugin*>(core))
            return plugin->RunEditorCall([&] { return Run(*core, opcode, side, arguments); });
    // Both locks, processing first, for the UI-side calls that reach the processing side
    // (a restore changes what the elements process).
    std::optional<Atomic::ScopedLock> first;
    // Reading subOperation relies on the null test above, which the state opcode's table entry
    // asks for; the opcode is compared first so that no other record is read as a KvStateRecord.
    const bool restore = opcode == kOpcodeState &&
                         static_cast<const KvStateRecord*>(arguments)->subOperation == kStateRestore;
    // Setting the format from the UI side takes the processing lock and then the UI lock; from the
    // processing side it takes only the processing lock. With one order kept everywhere, two
    // threads cannot each hold the lock the other wants.
    if (side == PluginSide::UI && (opcode == kOpcodeSetFormat || opcode == kOpcodeSetActive || restore))
        first.emplace(locks.GetProcessingLock());
    // The processing lock is the one wait the audio side allows itself.
    std::optional<Atomic::ScopedLock> lock;
    if (side == PluginSide::UI)
        lock.emplace(locks.GetUILock());
    else
        lock.emplace(locks.GetProcessingLock(), Atomic::ScopedLock::AllowedWait);
    // Both optionals live until Run has returned and are destroyed in reverse order, so the UI
    // lock is released before the processing lock.
    return Run(*core, opcode, side, arguments);
}

} // namespace

int32_t DispatchPluginCoreCall(int32_t magic, uint32_t opcode, uint32_t index, void* instance, void* arguments)
{
    // By the time the handler runs, unwinding has released the locks held in Dispatch. The host
    // gets the same status as for an unsupported opcode and cannot tell the two apart.
    try {
        return Dispatch(magic, opcode, index, instance, arguments);
    } catch (...) {
        return kPluginUnsupported;
    }
}
