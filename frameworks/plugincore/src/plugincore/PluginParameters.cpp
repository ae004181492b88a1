/*
 * Answers the host's parameter calls and reports edits back to it. HandleParameterCall sends an
 * opcode to a reader or writer over one of two lists: the transform's parameter set, or the flat
 * list of element parameters that BuildElementParameterList gathers. Host writes that are not
 * intercepted end in SetParameterFromHost, which converts the value, sets it with the host's tag
 * and notes the change for its side. In the other direction SendGesture looks up an edited
 * parameter's index in the set and calls the host with its UI-side value.
 */
#include "plugincore/Plugin.h"

#include "plugincore/ParameterRecords.h"
#include "plugincore/PluginDefinition.h"
#include "plugincore/TransformBase.h"
#include "plugincore/preset/ParamSetImpl.h"

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"

#include "kvbase/util/threads/DenormalGuard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The host thread reads or writes the processing side as if it were the audio thread.
class ThreadMark {
public:
    // An inactive mark leaves the shared id alone. An active one keeps the id it replaced, so
    // nested marks restore in reverse order.
    ThreadMark(std::atomic<std::thread::id>& mark, bool active) : mark_(mark), active_(active)
    {
        if (active_)
            previous_ = mark_.exchange(std::this_thread::get_id());
    }
    ~ThreadMark()
    {
        if (active_)
            mark_.store(previous_);
    }
    // A copy would restore the previous id a second time, so copying is ruled out.
    ThreadMark(const ThreadMark&) = delete;
    ThreadMark& operator=(const ThreadMark&) = delete;

private:
    std::atomic<std::thread::id>& mark_;
    bool active_;
    std::thread::id previous_ {};
};

// Null for a handle with nothing behind it; callers must check.
DSP::Element* ElementOf(const DSP::ElementParamVariant& handle)
{
    return std::visit([](const auto& p) { return p.GetImpl() ? p.GetImpl()->GetElement() : nullptr; }, handle);
}

} // namespace

// A parameter's place in this list is the index the element opcodes use. It follows the order of
// the elements and then of each one's map, so a rebuild over other elements can move the indices a
// host already holds.
void Plugin::BuildElementParameterList()
{
    elementParams_.clear();
    const std::vector<DSP::Element*> elements = Elements();
    // Counted first so that the handles are stored with a single allocation.
    size_t count = 0;
    for (DSP::Element* element : elements)
        count += element->GetParamMap().size();
    elementParams_.reserve(count);
    for (DSP::Element* element : elements)
        for (const auto& [id, handle] : element->GetParamMap())
            elementParams_.push_back(handle);
}

int32_t Plugin::SetParameterFromHost(PluginSide side, const DSP::ElementParamVariant& handle, float value)
{
    // A host value the elements cannot take is refused before it reaches them.
    if (!std::isfinite(value))
        return kPluginUnsupported;
    const ThreadMark mark(markedThread_, side == PluginSide::Processing);
    const Util::DenormalGuard denormals;
    const auto s = static_cast<int32_t>(IndexOfSide(side));
    const bool changed = std::visit(
        [&](const auto& param) {
            // An empty handle counts as unchanged, so the host still gets kPluginOk.
            if (!param.GetImpl())
                return false;
            using T = std::decay_t<decltype(param.GetValue(s))>;
            // The parameter's own value type picks the conversion: bool, float, or an enum for
            // anything else.
            T next {};
            if constexpr (std::is_same_v<T, bool>)
                next = ParameterRecords::ToBool(value);
            else if constexpr (std::is_same_v<T, float>)
                next = ParameterRecords::ToFloat(value, param.GetRange());
            else
                next = ParameterRecords::ToEnum(value, param.GetRange());
            // The comparison comes after the conversion, so host values that land on the same
            // switch position or enum step set nothing and report no change.
            if (next == param.GetValue(s))
                return false;
            param.SetValue(s, next, DSP::ChangeOrigin::kTagHost, s);
            return true;
        },
        handle);
    // The UI side reports the change at once. The processing side only raises a flag, so
    // OnStateChanged is not called from here on that side.
    if (changed) {
        if (side == PluginSide::UI)
            OnStateChanged();
        else
            deferredParamChange_ = true;
    }
    // Runs for an unchanged value as well.
    SettlePendingLatency(side);
    return kPluginOk;
}

// The opcode alone decides how record is cast, so it must point to that opcode's record: a
// uint32_t for the two counts, a request for the infos, a KvParameterValue for the rest.
int32_t Plugin::HandleParameterCall(uint32_t opcode, PluginSide side, void* record)
{
    switch (opcode) {
    case kOpcodeParameterCount:
    case kOpcodeElementParameterCount: {
        const DSP::ParamSetImpl* set = transform_->GetParamSet();
        // A transform without a parameter set answers 0.
        const size_t count = opcode == kOpcodeParameterCount ? (set ? set->GetEntries().size() : 0)
                                                             : elementParams_.size();
        *static_cast<uint32_t*>(record) = static_cast<uint32_t>(count);
        return kPluginOk;
    }
    case kOpcodeParameterInfo:
    case kOpcodeElementParameterInfo: {
        const auto& request = *static_cast<const KvParameterInfoRequest*>(record);
        if (request.records == nullptr)
            return kPluginNoRecord;
        return GetParameterInfos(request.count, static_cast<uint8_t*>(request.records),
                                 opcode == kOpcodeElementParameterInfo);
    }
    case kOpcodeGetParameter:
    case kOpcodeGetElementParameter:
        return GetParameterValue(side, *static_cast<KvParameterValue*>(record), opcode == kOpcodeGetElementParameter);
    case kOpcodeSetParameter:
    case kOpcodeSetElementParameter:
        return SetParameterValue(side, *static_cast<const KvParameterValue*>(record),
                                 opcode == kOpcodeSetElementParameter);
    default:
        return kPluginUnsupported;
    }
}

// The caller provides room for count records, written back to back. Three parameters take 3 * 4392
// = 13176 bytes from the set, or 3 * 4396 = 13188 from the element list.
int32_t Plugin::GetParameterInfos(uint32_t count, uint8_t* records, bool elementList)
{
    const PluginDefinition& definition = GetDefinition();
    const DSP::ParamSetImpl* set = transform_->GetParamSet();
    if (!elementList) {
        // The count must match exactly, since it is all that is known about the size of the
        // caller's buffer. A host asks for the count first and passes it back.
        if (set == nullptr || count != set->GetEntries().size())
            return kPluginUnsupported;
        for (const DSP::ParamSetEntry& entry : set->GetEntries()) {
            ParameterRecords::Write(records, definition, entry.displayName, entry.param, {}, false);
            records += kParameterInfoBytes;
        }
        return kPluginOk;
    }
    if (count != elementParams_.size())
        return kPluginUnsupported;
    for (const DSP::ElementParamVariant& handle : elementParams_) {
        DSP::Element* element = ElementOf(handle);
        const String id = std::visit([](const auto& p) { return p.GetName(); }, handle);
        const String name = String("%1 %2").Arg(element ? element->GetName() : String()).Arg(id);
        // The parameter's index in the set, left invalid when the set does not hold it. This ties
        // the element list to the indices used by the set's opcodes.
        const checked_value<unsigned> index = set ? set->IndexOf(element, id) : checked_value<unsigned>();
        ParameterRecords::Write(records, definition, name, handle, index, true);
        records += kElementParameterInfoBytes;
    }
    return kPluginOk;
}

int32_t Plugin::GetParameterValue(PluginSide side, KvParameterValue& record, bool elementList)
{
    const DSP::ElementParamVariant* handle = nullptr;
    if (elementList) {
        if (record.index < elementParams_.size())
            handle = &elementParams_[record.index];
    } else if (const DSP::ParamSetImpl* set = transform_->GetParamSet();
               set && record.index < set->GetEntries().size()) {
        handle = &set->GetEntries()[record.index].param;
    }
    // Reached for an index past the end of either list, and for a missing set.
    if (handle == nullptr)
        return kPluginUnsupported;
    const ThreadMark mark(markedThread_, side == PluginSide::Processing);
    record.value = ParameterRecords::Read(*handle, static_cast<int32_t>(IndexOfSide(side)));
    return kPluginOk;
}

int32_t Plugin::SetParameterValue(PluginSide side, const KvParameterValue& record, bool elementList)
{
    if (elementList)
        return record.index < elementParams_.size()
                   ? SetParameterFromHost(side, elementParams_[record.index], record.value)
                   : kPluginUnsupported;
    const DSP::ParamSetImpl* set = transform_->GetParamSet();
    if (set == nullptr || record.index >= set->GetEntries().size())
        return kPluginUnsupported;
    // An interceptor that answers 1 has taken the write: the host gets kPluginOk and the parameter
    // stays as it was. Writes through the element list do not ask it.
    if (interceptor_ && interceptor_(side, record.index) == 1)
        return kPluginOk;
    const DSP::ElementParamVariant handle = set->GetEntries()[record.index].param;
    return SetParameterFromHost(side, handle, record.value);
}

void Plugin::SendGesture(int32_t kind, DSP::Element* element, const String& parameter)
{
    // Nothing goes to the host while notifications are suppressed, a saved state waits for a
    // rebuild, or the instance is being reconfigured.
    if (suppressHostNotifications_ || savedForRebuild_.valid || reconfiguring_)
        return;
    // Begin and end are sent only with an open editor; a plain change is sent without one too.
    if (kind != kGestureChanged && !IsEditorOpen())
        return;
    const DSP::ParamSetImpl* set = transform_ ? transform_->GetParamSet() : nullptr;
    const checked_value<unsigned> index = set ? set->IndexOf(element, parameter) : checked_value<unsigned>();
    // The host knows parameters by their index in the set, so an edit to one outside it cannot be
    // reported.
    if (!index.IsValid())
        return;
    KvParameterGesture gesture {kind, index.Value(),
                                ParameterRecords::Read(set->GetEntries()[index.Value()].param,
                                                       static_cast<int32_t>(IndexOfSide(PluginSide::UI)))};
    CallHost(kHostParameter, PluginSide::UI, &gesture);
}

void Plugin::OnParameterBeginEdit(DSP::Element* element, const String& parameter)
{
    SendGesture(kGestureBegin, element, parameter);
}

void Plugin::OnParameterEndEdit(DSP::Element* element, const String& parameter)
{
    SendGesture(kGestureEnd, element, parameter);
}

void Plugin::OnParameterChanged(DSP::Element* element, const String& parameter)
{
    // The editor hears of the change first, under the same conditions as the host.
    if (editorHost_ && !suppressHostNotifications_ && !savedForRebuild_.valid && !reconfiguring_ && IsEditorOpen())
        editorHost_->OnParameterChanged(element, parameter);
    // The editor may hear of a parameter that is not in the set; this call drops it. With the
    // editor closed the host still hears of the change.
    SendGesture(kGestureChanged, element, parameter);
}
