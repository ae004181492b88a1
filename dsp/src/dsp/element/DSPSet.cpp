/*
 * Keeps elements by name and lets key paths reach their parameters. A configuration that passes
 * the format and rate checks goes to the contents, which obtain elements through
 * GetOrCreateElement; that either reconfigures the stored element or runs Retire, the build
 * callback and AddElement, in this order. The parameter holders outlive the elements: on a
 * replacement the old controllers are taken out of a holder and the new ones go into the same one.
 */
#include "dsp/element/DSPSet.h"

#include "dsp/element/ElementParam.h"
#include "dsp/element/ElementParamEnum.h"
#include "dsp/element/MeterSet.h"
#include "dsp/element/ReferenceHolderElement.h"

#include "kvbase/util/params/PersistentParamsHolder.h"

namespace DSP {

namespace {

// Registers every parameter's controller with the element's holder (mode
// Register), or points the holder's entries at nothing (mode Remove) so that
// they let go of an element being replaced.
class PersistentRegistrationVisitor : public Element::ParamVisitor {
public:
    enum Mode { Register = 0, Remove = 1 };

    PersistentRegistrationVisitor(Controller::PersistentParamsHolder& holder, Element& element, Mode mode)
        : holder_(holder), element_(element), mode_(mode)
    {
    }

    void VisitFloat(const String& name, const ElementParam<float>&) override
    {
        holder_.RegisterFloat(name, mode_ == Register ? element_.GetFloatController(name) : nullptr);
    }
    void VisitBool(const String& name, const ElementParam<bool>&) override
    {
        holder_.RegisterBool(name, mode_ == Register ? element_.GetBoolController(name) : nullptr);
    }
    void VisitEnum(const String& name, const ElementParamEnum&) override
    {
        holder_.RegisterEnum(name, mode_ == Register ? element_.GetEnumController(name) : nullptr);
    }

private:
    Controller::PersistentParamsHolder& holder_;
    Element& element_;
    Mode mode_;
};

} // namespace

DSPSetImpl::DSPSetImpl(ElementHost* host) : host_(host), meterSet_(std::make_shared<Meter::MeterSet>())
{
}

DSPSetImpl::~DSPSetImpl() = default;

std::any DSPSetImpl::ValueForKey(const String& key)
{
    const auto found = paramHolders_.find(key);
    if (found == paramHolders_.end())
        return {};
    // The cast fixes the type inside the any: std::any_cast matches the exact type, so a reader
    // must ask for KeyValueCoding*. The pointer does not own the holder.
    return std::any(static_cast<Controller::KeyValueCoding*>(found->second.get()));
}

std::set<String> DSPSetImpl::AllKeys() const
{
    std::set<String> keys;
    for (const auto& entry : paramHolders_)
        keys.insert(entry.first);
    return keys;
}

void DSPSetImpl::ServiceUI()
{
    BeforeServiceUI();
    for (const auto& entry : elements_)
        entry.second->ServiceUICommands();
    AfterServiceUI();
}

void DSPSetImpl::PollParameterChanges()
{
    for (const auto& entry : elements_)
        entry.second->PollParameterChanges();
}

std::shared_ptr<Element> DSPSetImpl::GetElement(const String& name)
{
    const auto found = elements_.find(name);
    return found == elements_.end() ? nullptr : found->second;
}

std::shared_ptr<Controller::PersistentParamsHolder> DSPSetImpl::GetParamsHolder(const String& name) const
{
    const auto found = paramHolders_.find(name);
    return found == paramHolders_.end() ? nullptr : found->second;
}

// The signal goes out first, while the holder still has the old element's controllers. The old
// element stays in elements_ until AddElement overwrites the entry, so it is still there while its
// successor is built.
void DSPSetImpl::Retire(const String& name, const std::shared_ptr<Element>& old)
{
    elementRemoving_(name, old);
    if (const auto holder = GetParamsHolder(name)) {
        PersistentRegistrationVisitor visitor(*holder, *old, PersistentRegistrationVisitor::Remove);
        Element::VisitParams(*old, visitor);
    }
}

void DSPSetImpl::AddElement(const String& name, const std::shared_ptr<Element>& element)
{
    elements_[name] = element;
    elementAdding_(name, element);
    meterSet_->RegisterMeters(*element);
    // The first add under a name creates an empty entry and fills it; a later one finds the same
    // holder again, so pointers given out by ValueForKey survive a rebuild.
    std::shared_ptr<Controller::PersistentParamsHolder>& holder = paramHolders_[name];
    if (!holder)
        holder = std::make_shared<Controller::PersistentParamsHolder>();
    PersistentRegistrationVisitor visitor(*holder, *element, PersistentRegistrationVisitor::Register);
    Element::VisitParams(*element, visitor);
    elementAdded_(name, element);
}

// In byte order capitals come before small letters: "OSC" sorts ahead of this name, but "osc"
// would sort after it and be walked later.
const char* const DSPSet::kReferenceHolderName = "ZZZ_REF_HOLDER";

DSPSet::DSPSet(ElementHost* host, std::unique_ptr<Contents> contents) : DSPSetImpl(host), contents_(std::move(contents))
{
    contents_->OnSetCreated(*this);
}

DSPSet::~DSPSet()
{
    // unique_ptr::reset clears the pointer before it deletes, so the contents' destructor must not
    // call methods that use contents_. The elements are in the base class and still exist at this
    // point.
    contents_.reset();
}

void DSPSet::Configure(float sampleRate, uint32_t channelFormat)
{
    if (channelFormat != kStereo)
        return;
    if (configuredRate_ && *configuredRate_ == sampleRate && configuredFormat_ && *configuredFormat_ == kStereo)
        return;
    // Stored before the contents run, so they can already read the new rate from the set. After
    // Configure(44100, 1) an identical call stops above, while Configure(48000, 1) gets here.
    configuredRate_ = sampleRate;
    configuredFormat_ = channelFormat;
    contents_->Configure(*this, sampleRate, channelFormat);
}

const Preset::PresetMetadata* DSPSet::GetPresetMetadata() const
{
    return contents_->GetPresetMetadata();
}

Preset::PresetMetadata* DSPSet::GetPresetMetadata()
{
    return contents_->GetPresetMetadata();
}

Preset::PresetDSPSetInterface* DSPSet::GetPresetInterface()
{
    return contents_->GetPresetInterface();
}

void DSPSet::AfterServiceUI()
{
    contents_->AfterServiceUI();
}

std::shared_ptr<ReferenceHolderElement> DSPSet::GetOrCreateReferenceHolder(float sampleRate, uint32_t channelFormat)
{
    std::shared_ptr<ReferenceHolderElement> holder;
    GetOrCreateElement(String(kReferenceHolderName), holder, sampleRate, channelFormat,
                       [](ElementHost* host, float rate, uint32_t format) {
                           return std::make_shared<ReferenceHolderElement>(host, rate, format);
                       });
    return holder;
}

} // namespace DSP
