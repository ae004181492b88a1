#pragma once

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/ElementImpl.h"
#include "dsp/element/ElementParamAttributes.h"
#include "dsp/element/ElementParamMap.h"

#include "kvbase/util/ValueRange.h"
#include "kvbase/util/text/String.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace DSP {

class DispatchTable;
class ElementDispatcher;
class ElementDispatcherParamEnum;
template <typename T> class ElementDispatcherParam;

// A member function of an element usable as a notifier for values of type V, or
// nullptr for none.
template <typename P, typename V> struct IsElementMemberNotifier : std::false_type {
};
template <typename V> struct IsElementMemberNotifier<std::nullptr_t, V> : std::true_type {
};
template <typename E, typename V>
struct IsElementMemberNotifier<void (E::*)(V), V> : std::is_base_of<ElementDispatcher, E> {
};

// The element base of every processor: an element with a typed parameter
// registry. A derived element registers each parameter once in its constructor
// (index, name, range, default, the member its processing code reads) and ends
// the constructor with FinishParamRegistration; from then on the parameter set is
// fixed. The processing code reads its own members directly; it changes them only
// through the side-0 setters, which store atomically, because the UI side's poll
// reads them while audio runs. The UI side reaches parameters by name, by index or
// through controllers.
// Side 1 is the UI side (UI thread only), side 0 the processing side (processing
// thread only); registration runs on the thread that builds the element.
class ElementDispatcher : public ElementImpl {
public:
    using FloatNotifier = std::function<void(float)>;
    using BoolNotifier = std::function<void(bool)>;
    using EnumNotifier = std::function<void(uint32_t)>;

    // What a registration answers: the way to set a parameter's attributes. Valid
    // only until FinishParamRegistration; afterwards its operations do nothing.
    class ParamHandle {
    public:
        ParamHandle(ElementDispatcher* element, uint32_t index) : element_(element), index_(index) {}

        ParamHandle& StoreInConfig();
        ParamHandle& MakeTransient();
        ParamHandle& SetInfoFlag();
        ParamHandle& SetHostKind(int32_t kind);
        // Writable, so that the element can add properties.
        ElementParamAttributes& GetInfo();
        // Float parameters only: every change of this parameter on a side is mapped
        // from this parameter's range onto [targetMinimum, targetMaximum] and set on
        // the target's parameter at targetIndex, on the same side.
        ParamHandle& LinkTo(ElementDispatcher* target, uint32_t targetIndex, float targetMinimum, float targetMaximum);

        ElementDispatcher* GetElement() const { return element_; }
        uint32_t GetIndex() const { return index_; }

    private:
        ElementDispatcher* element_;
        uint32_t index_;
    };

    // On the thread that builds the element set.
    ElementDispatcher(ElementHost* host, const String& name, float sampleRate, uint32_t channelFormat,
                      uint32_t extraInputBuses, uint32_t extraOutputBuses, uint32_t portCount);
    ~ElementDispatcher() override;

    // Children first, then every parameter's poll, the OnParametersPolled hook and
    // the announcements. UI thread.
    void PollParameterChanges() override;
    // 0 until registration is finished. Any thread once the element is built.
    uint32_t GetParamCount() override;
    // Float 0 for an unknown name. The thread of the side.
    ElementParamValue GetParamValue(int32_t side, const String& name) override;
    // Ignored for an unknown name or a value of another type; origin (0, side).
    // The thread of the side.
    void SetParamValue(int32_t side, const String& name, const ElementParamValue& value) override;
    // Empty until registration is finished, then fixed. Any thread.
    const ElementParamMap& GetParamMap() override;
    const ElementParamMap& GetParamMap() const override;
    // Before registration is finished the registration's record, afterwards the
    // parameter's; a shared default record for every miss. Any thread once the
    // element is built.
    const ElementParamAttributes& GetParamInfo(const String& name) override;
    // Built by CreateControllerSet on the first call; throws std::logic_error when
    // called again while it is being built. UI thread.
    Controller::ControllerSet* GetControllerSet() override;

    // Registration, from the derived element's constructor. Each writes the default
    // into the storage at once. Notifiers are called with the new value: the
    // processing notifier on the processing side after a change reached the storage
    // (and once when registration finishes), the UI notifier on the UI thread in
    // place of posting the change to the processing side. Storage must stay valid
    // and naturally aligned for the element's life.
    ParamHandle RegisterFloatParam(uint32_t index, const String& name, value_range<float> range, float defaultValue,
                                   float* storage, FloatNotifier processingNotifier, FloatNotifier uiNotifier);
    template <typename P, typename U>
    requires(IsElementMemberNotifier<P, float>::value&& IsElementMemberNotifier<U, float>::value) ParamHandle
        RegisterFloatParam(uint32_t index, const String& name, value_range<float> range, float defaultValue,
                           float* storage, P processingNotifier, U uiNotifier)
    {
        return RegisterFloatParam(index, name, range, defaultValue, storage, BindNotifier<float>(processingNotifier),
                                  BindNotifier<float>(uiNotifier));
    }
    ParamHandle AddFloatParam(uint32_t index, const String& name, value_range<float> range, float defaultValue,
                              float* storage, FloatNotifier processingNotifier = {});

    ParamHandle RegisterBoolParam(uint32_t index, const String& name, bool defaultValue, bool* storage,
                                  BoolNotifier processingNotifier, BoolNotifier uiNotifier);
    template <typename P, typename U>
    requires(IsElementMemberNotifier<P, bool>::value&& IsElementMemberNotifier<U, bool>::value) ParamHandle
        RegisterBoolParam(uint32_t index, const String& name, bool defaultValue, bool* storage, P processingNotifier,
                          U uiNotifier)
    {
        return RegisterBoolParam(index, name, defaultValue, storage, BindNotifier<bool>(processingNotifier),
                                 BindNotifier<bool>(uiNotifier));
    }
    ParamHandle AddBoolParam(uint32_t index, const String& name, bool defaultValue, bool* storage,
                             BoolNotifier processingNotifier = {});

    // valueNames: max - min + 1 texts, or null for an unnamed enum; read when
    // registration finishes (normally a static array).
    ParamHandle RegisterEnumParam(uint32_t index, const String& name, value_range<uint32_t> range,
                                  uint32_t defaultValue, const char* const* valueNames, uint32_t* storage,
                                  EnumNotifier processingNotifier, EnumNotifier uiNotifier);
    template <typename P, typename U>
    requires(IsElementMemberNotifier<P, uint32_t>::value&& IsElementMemberNotifier<U, uint32_t>::value) ParamHandle
        RegisterEnumParam(uint32_t index, const String& name, value_range<uint32_t> range, uint32_t defaultValue,
                          const char* const* valueNames, uint32_t* storage, P processingNotifier, U uiNotifier)
    {
        return RegisterEnumParam(index, name, range, defaultValue, valueNames, storage,
                                 BindNotifier<uint32_t>(processingNotifier), BindNotifier<uint32_t>(uiNotifier));
    }
    ParamHandle AddEnumParam(uint32_t index, const String& name, value_range<uint32_t> range, uint32_t defaultValue,
                             const char* const* valueNames, uint32_t* storage, EnumNotifier processingNotifier = {});

    // Builds every registered parameter; the last step of the derived constructor.
    // Only the first call acts.
    void FinishParamRegistration();

    // By registration index. A missing parameter or one of another type reads as
    // 0, 0.0 or false; writes to it are ignored. Side 0: processing thread,
    // real-time safe; side 1: UI thread (a change posts a command).
    float GetFloatParamValue(int32_t side, uint32_t index) const;
    bool GetBoolParamValue(int32_t side, uint32_t index) const;
    uint32_t GetEnumParamValue(int32_t side, uint32_t index) const;
    void SetFloatParamValue(int32_t side, uint32_t index, float value);
    void SetBoolParamValue(int32_t side, uint32_t index, bool value);
    void SetEnumParamValue(int32_t side, uint32_t index, uint32_t value);

    // The dispatcher's own parameter objects by name; null for an unknown name or
    // another type. Any thread once the element is built.
    ElementDispatcherParam<float>* FindFloatParamImpl(const String& name) const;
    ElementDispatcherParam<bool>* FindBoolParamImpl(const String& name) const;
    ElementDispatcherParamEnum* FindEnumParamImpl(const String& name) const;

    DispatchTable& GetDispatchTable();
    // The developer assertions registration formed, in order. They change nothing;
    // they are kept for whoever debugs an element. Not the audio thread.
    const std::vector<String>& GetRegistrationDiagnostics() const;

protected:
    // The element's controller set; the default serves every registered parameter.
    // Must not call GetControllerSet of this element. UI thread.
    virtual std::unique_ptr<Controller::ControllerSet> CreateControllerSet();

private:
    struct ParamRegistry;

    template <typename V> static std::function<void(V)> BindNotifier(std::nullptr_t) { return {}; }
    template <typename V, typename E> std::function<void(V)> BindNotifier(void (E::*member)(V))
    {
        if (!member)
            return {};
        E* self = static_cast<E*>(this);
        return [self, member](V value) { (self->*member)(value); };
    }

    std::unique_ptr<ParamRegistry> registry_;
};

} // namespace DSP
