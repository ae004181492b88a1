#pragma once

#include "dsp/element/DSPCommand.h"
#include "dsp/element/ElementParamMap.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <boost/noncopyable.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace Controller {
class BoolParam;
class ControllerSet;
class EnumParam;
class FloatParam;
} // namespace Controller

namespace Util {
class ConfigFile;
}

namespace DSP {

namespace Meter {
// The type-erased base of the meter framework's access point to one meter's
// results. Elements only keep delegates and hand out copies, so the declaration
// is all they need.
class MeterResultDelegateBase;
} // namespace Meter

class RegionSource;
struct ElementParamAttributes;

// Channel count of a channel-format code: 0-5 give 1-6, 6 gives 8, 7-28 give
// code - 4, anything else 0 (an element with no channels processes none).
uint32_t ChannelCountForFormat(uint32_t format);

// A parameter value by name; the kinds are float, bool and enum (uint32), in that order.
using ElementParamValue = std::variant<float, bool, uint32_t>;

// Meter name to the meter's shared delegate.
using MeterDelegateMap = std::map<String, std::shared_ptr<Meter::MeterResultDelegateBase>>;

// The interface of every processor of the audio engine. An element is bound for
// life to one element host, configured with a sample rate and a channel format,
// reset, then processed block by block on the audio thread while the UI thread
// posts commands to it and services its answers. DSP::ElementImpl is the standard
// implementation; the parameter operations come with the element dispatcher.
// The static operations size, write, read and compare an element's state and
// move its settings-store parameters; they use only this interface.
class Element : private boost::noncopyable {
public:
    // Visits the parameters of an element, one call per parameter.
    class ParamVisitor {
    public:
        virtual ~ParamVisitor() = default;
        virtual void VisitFloat(const String& name, const ElementParam<float>& param) = 0;
        virtual void VisitBool(const String& name, const ElementParam<bool>& param) = 0;
        virtual void VisitEnum(const String& name, const ElementParamEnum& param) = 0;
    };

    Element() = default;
    // Fires the destroyed signal, after the implementation's own part is gone.
    virtual ~Element();

    // Any thread; real-time safe.
    virtual String GetName() const = 0;
    virtual bool QueryFlagA() = 0;
    virtual bool QueryFlagB() = 0;
    // UI thread.
    virtual void ServiceUICommands() = 0;
    // UI thread.
    virtual void PollParameterChanges() = 0;
    virtual uint32_t GetChildCount() const = 0;
    // Null past the end.
    virtual Element* GetChild(uint32_t index) = 0;
    virtual const Element* GetChild(uint32_t index) const = 0;
    virtual bool CanReconfigure() = 0;
    // While no process call can reach the element.
    virtual void Reconfigure(float sampleRate, uint32_t channelFormat) = 0;
    virtual float GetSampleRate() const = 0;
    virtual uint32_t GetChannelFormat() const = 0;
    virtual uint32_t GetChannelCount() const = 0;
    // side 0 the processing side asks, 1 the UI side.
    virtual int32_t GetLatency(int32_t side) = 0;
    virtual int32_t GetMaxLatency() = 0;
    virtual int32_t QueryValueC() = 0;
    virtual void SetContext(void* context) = 0;
    virtual void* GetContext() const = 0;
    virtual uint32_t GetPortCount() const = 0;
    virtual uint32_t GetParamCount() = 0;
    virtual int32_t QueryValueD() = 0;
    // side 1 the UI side, 0 the processing side.
    virtual ElementParamValue GetParamValue(int32_t side, const String& name) = 0;
    virtual void SetParamValue(int32_t side, const String& name, const ElementParamValue& value) = 0;
    // Parameter name to handle, in name order; empty until the parameters are
    // built, then fixed. Both forms answer the same map. Any thread once built.
    virtual const ElementParamMap& GetParamMap() = 0;
    virtual const ElementParamMap& GetParamMap() const = 0;
    // A shared default record for every miss. Any thread once built.
    virtual const ElementParamAttributes& GetParamInfo(const String& name) = 0;
    // The element's controllers, owned by the element; null when it has none. UI thread.
    virtual Controller::ControllerSet* GetControllerSet() = 0;
    // Nesting brackets around state loads. The thread that loads or saves state.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Extra state beyond the parameters. The thread that loads or saves state.
    virtual bool HasExtraBytes() = 0;
    virtual uint32_t GetExtraBytesSize() = 0;
    virtual void WriteCachedExtraBytes(void* buffer, uint32_t size) = 0;
    virtual uint32_t GetCachedExtraBytesSize() = 0;
    virtual void WriteExtraBytes(void* buffer, uint32_t size) = 0;
    virtual void ReadExtraBytes(const void* buffer, uint32_t size) = 0;
    virtual std::vector<String> GetListA() = 0;
    virtual std::vector<String> GetListB() = 0;
    // Any thread that may take the processing lock.
    virtual void Reset() = 0;
    // Audio thread; real-time safe.
    virtual void ProcessMainBus(uint32_t frames, float** channels) = 0;
    virtual void Process(uint32_t port, uint32_t frames, float** channels) = 0;
    // Offline rendering of a region through the element; takes the processing lock.
    virtual bool ProcessRegion(RegionSource& source) = 0;
    // The element owns the command from here on; an empty one is ignored. Any thread,
    // normally the UI thread.
    virtual void PostCommand(std::unique_ptr<DSPCommand> command) = 0;
    virtual void NotifyE(int32_t value) = 0;
    virtual bool IsActive(int32_t side) = 0;
    // UI thread.
    virtual MeterDelegateMap GetMeterDelegates() = 0;
    // Not the audio thread.
    virtual void SetBypassCrossfadeEnabled(bool enabled) = 0;
    // Audio thread, when the bypass crossfade is enabled.
    virtual void OnProcessedSignal(uint32_t frames, float** channels) = 0;
    virtual void OnDrySignal(uint32_t frames, float** channels) = 0;
    // Any thread that may take the processing lock.
    virtual void ResetAll() = 0;

    bool IsActive() { return IsActive(0); }

    // The controller set's lookup of that type; null when there is no such
    // controller or no controller set. UI thread.
    Controller::FloatParam* GetFloatController(const String& name);
    Controller::BoolParam* GetBoolController(const String& name);
    Controller::EnumParam* GetEnumController(const String& name);

    // Element state: the blob of the persistence-0 parameters and the extra bytes
    // (layout in ElementState.h), and the persistence-1 parameters in the
    // settings store. UI thread; the UI side of the parameters is read and written.

    // Calls the visit operation of each parameter's type, in name order.
    static void VisitParams(Element& element, ParamVisitor& visitor);
    // Bytes one parameter takes in the blob: 4, 1, 4 for persistence 0, else 0.
    static uint32_t GetParamStateSize(const ElementParam<float>& param);
    static uint32_t GetParamStateSize(const ElementParam<bool>& param);
    static uint32_t GetParamStateSize(const ElementParamEnum& param);
    static uint32_t GetParamsStateSize(Element& element);
    // The parameter bytes, the extra bytes and the length word.
    static uint32_t GetStateSize(Element& element);
    // True only when the blob fills the buffer exactly; a larger buffer is filled
    // as far as the blob goes and still answers false.
    static bool SaveState(Element& element, void* buffer, uint32_t size);
    // The blob of the default values and the cached extra bytes.
    static bool SaveDefaultState(Element& element, void* buffer, uint32_t size);
    // Applies a blob inside BeginUpdate / EndUpdate. Values before a shortfall
    // stay set; extra bytes are applied even when trailing bytes then answer false.
    static bool LoadState(Element& element, const void* data, uint32_t size);
    // Whether the blob holds the current values (floats within tolerance); no
    // value when the blob does not fit the element. The extra bytes must be the same.
    static checked_value<bool> CompareState(Element& element, const void* data, uint32_t size, float tolerance);
    // Persistence-1 parameters from and to the settings store under keys made by
    // FormatPersistentParamKey; a missing value resets the parameter to its
    // default, store failures are ignored.
    static void LoadPersistentParams(const String& elementName, Element& element, Util::ConfigFile& store);
    static void SavePersistentParams(const String& elementName, Element& element, Util::ConfigFile& store);

    // Puts a delegate under its meter name, replacing one already there. While the
    // element is being built.
    void RegisterMeterDelegate(const String& name, std::shared_ptr<Meter::MeterResultDelegateBase> delegate)
    {
        meterDelegates_[name] = std::move(delegate);
    }

    // Fired when the element goes away. Connect on the UI thread.
    boost::signals2::signal<void()>& GetDestroyedSignal() { return destroyed_; }

protected:
    // The meter framework puts delegates in; the element only keeps them.
    MeterDelegateMap& GetMeterDelegateMap() { return meterDelegates_; }

private:
    boost::signals2::signal<void()> destroyed_;
    MeterDelegateMap meterDelegates_;
};

} // namespace DSP
