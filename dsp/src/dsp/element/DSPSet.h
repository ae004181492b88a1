#pragma once

#include "dsp/element/Element.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "kvbase/util/text/String.h"

#include <boost/noncopyable.hpp>
#include <boost/signals2/signal.hpp>

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace Controller {
class PersistentParamsHolder;
}

namespace Preset {
class PresetMetadata;
class PresetDSPSetInterface;
} // namespace Preset

namespace DSP {

class ElementHost;
class ReferenceHolderElement;

namespace Meter {
class MeterSet;
}

// Element name to element; every walk over a set follows this (byte) order.
using ElementMap = std::map<String, std::shared_ptr<Element>>;

// The named set of elements of one synthesizer instance, published under the
// key "dsp": "dsp.<element name>.<parameter id>" reaches a parameter's controller.
// Everything here belongs to the UI thread; the audio thread runs the elements,
// never the set.
class DSPSetBase : public Controller::KeyValueCoding, private boost::noncopyable {
public:
    ~DSPSetBase() override = default;

    // Builds or rebuilds the elements; must not overlap processing or UI service.
    virtual void Configure(float sampleRate, uint32_t channelFormat) = 0;
    // UI timer.
    virtual void ServiceUI() = 0;
    virtual void PollParameterChanges() = 0;
    virtual const Preset::PresetMetadata* GetPresetMetadata() const { return nullptr; }
    virtual Preset::PresetMetadata* GetPresetMetadata() { return nullptr; }
    virtual Preset::PresetDSPSetInterface* GetPresetInterface() { return nullptr; }
    virtual std::shared_ptr<Element> GetElement(const String& name) = 0;
    virtual const ElementMap& GetElements() const = 0;
    virtual std::shared_ptr<Meter::MeterSet> GetMeterSet() = 0;
};

// The generic set: the element map, the persistent-parameter holders that key
// paths reach, the meter set, and the walks in name order.
class DSPSetImpl : public DSPSetBase {
public:
    using ElementSignal = boost::signals2::signal<void(const String& name, const std::shared_ptr<Element>& element)>;

    // The host every element is built on; owned by the caller.
    explicit DSPSetImpl(ElementHost* host);
    ~DSPSetImpl() override;

    // The element's persistent-parameter holder as a KeyValueCoding*; empty when none.
    std::any ValueForKey(const String& key) override;
    // The element names that have a holder.
    std::set<String> AllKeys() const override;

    // BeforeServiceUI, every element's mailbox in name order, AfterServiceUI.
    void ServiceUI() override;
    void PollParameterChanges() override;
    std::shared_ptr<Element> GetElement(const String& name) override;
    const ElementMap& GetElements() const override { return elements_; }
    std::shared_ptr<Meter::MeterSet> GetMeterSet() override { return meterSet_; }

    virtual void BeforeServiceUI() {}
    virtual void AfterServiceUI() {}

    ElementHost* GetHost() const { return host_; }
    std::shared_ptr<Controller::PersistentParamsHolder> GetParamsHolder(const String& name) const;

    // Before an element is replaced (the old one), right after one is stored, and
    // after its meters and parameters are registered. Connect on the UI thread.
    ElementSignal& ElementRemoving() { return elementRemoving_; }
    ElementSignal& ElementAdding() { return elementAdding_; }
    ElementSignal& ElementAdded() { return elementAdded_; }

    // Reconfigures the element stored under the name when it can be, else builds
    // a new one with build(host, rate, format) and adds it. Answers whether it was
    // newly built; out refers to the element either way.
    template <typename T, typename Build>
    bool GetOrCreateElement(const String& name, std::shared_ptr<T>& out, float sampleRate, uint32_t channelFormat,
                            Build&& build)
    {
        if (std::shared_ptr<Element> reused = Reuse(name, sampleRate, channelFormat,
                                                    [](Element& e) { return dynamic_cast<T*>(&e) != nullptr; })) {
            out = std::dynamic_pointer_cast<T>(reused);
            return false;
        }
        std::shared_ptr<T> element = build(host_, sampleRate, channelFormat);
        out = element;
        AddElement(name, element);
        return true;
    }

protected:
    // Stores the element, registers its meters and parameters, fires the signals.
    void AddElement(const String& name, const std::shared_ptr<Element>& element);

private:
    template <typename F>
    std::shared_ptr<Element> Reuse(const String& name, float sampleRate, uint32_t channelFormat, F&& isOfType)
    {
        const auto found = elements_.find(name);
        if (found == elements_.end())
            return nullptr;
        std::shared_ptr<Element> old = found->second;
        if (old->CanReconfigure() && isOfType(*old)) {
            old->Reconfigure(sampleRate, channelFormat);
            return old;
        }
        Retire(name, old);
        return nullptr;
    }
    // Fires elementRemoving and detaches the holder's entries from the old element.
    void Retire(const String& name, const std::shared_ptr<Element>& old);

    ElementSignal elementRemoving_;
    ElementSignal elementAdding_;
    ElementSignal elementAdded_;
    ElementMap elements_;
    ElementHost* host_;
    std::map<String, std::shared_ptr<Controller::PersistentParamsHolder>> paramHolders_;
    std::shared_ptr<Meter::MeterSet> meterSet_;
};

// The element set of the product. Which elements it builds, in which order, and
// the editor-side objects that come with them are the product's: it hands them
// in as Contents. The set keeps the configured rate and format, so a repeated
// configuration is ignored and a new rate rebuilds everything.
class DSPSet : public DSPSetImpl {
public:
    static constexpr uint32_t kStereo = 1;

    class Contents {
    public:
        virtual ~Contents() = default;
        // Once, at the end of the set's construction.
        virtual void OnSetCreated(DSPSet& set) = 0;
        // A configuration with a new rate: build the elements in order through
        // GetOrCreateElement, then the editor-side objects.
        virtual void Configure(DSPSet& set, float sampleRate, uint32_t channelFormat) = 0;
        virtual void AfterServiceUI() {}
        virtual Preset::PresetMetadata* GetPresetMetadata() const { return nullptr; }
        virtual Preset::PresetDSPSetInterface* GetPresetInterface() const { return nullptr; }
    };

    // The name the reference holder is stored under, so that walks reach it last.
    static const char* const kReferenceHolderName;

    DSPSet(ElementHost* host, std::unique_ptr<Contents> contents);
    // The contents' references go first, then the elements.
    ~DSPSet() override;

    // Channel formats other than stereo and a repeated rate are ignored.
    void Configure(float sampleRate, uint32_t channelFormat) override;
    const Preset::PresetMetadata* GetPresetMetadata() const override;
    Preset::PresetMetadata* GetPresetMetadata() override;
    Preset::PresetDSPSetInterface* GetPresetInterface() override;
    void AfterServiceUI() override;

    // The reference holder under kReferenceHolderName; newly built unless it can be reconfigured.
    std::shared_ptr<ReferenceHolderElement> GetOrCreateReferenceHolder(float sampleRate, uint32_t channelFormat);

    Contents& GetContents() const { return *contents_; }
    checked_value<float> GetConfiguredRate() const { return configuredRate_; }
    checked_value<uint32_t> GetConfiguredFormat() const { return configuredFormat_; }

private:
    std::unique_ptr<Contents> contents_;
    checked_value<float> configuredRate_;
    checked_value<uint32_t> configuredFormat_;
};

} // namespace DSP
