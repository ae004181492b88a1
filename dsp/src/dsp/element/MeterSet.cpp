/*
 * Makes meters reachable in two steps by key: element name to collection, then meter name to
 * delegate. RegisterMeters fills the set, and lookups return empty or null for unknown names.
 */
#include "dsp/element/MeterSet.h"

namespace DSP::Meter {

MeterDelegatesCollection::MeterDelegatesCollection(const MeterDelegateMap& delegates)
{
    for (const auto& [name, delegate] : delegates)
        delegates_.emplace(name, std::any(delegate));
}

std::any MeterDelegatesCollection::ValueForKey(const String& name)
{
    // Uses find because operator[] would insert an empty entry for an unknown name.
    const auto found = delegates_.find(name);
    return found == delegates_.end() ? std::any() : found->second;
}

std::set<String> MeterDelegatesCollection::AllKeys() const
{
    std::set<String> keys;
    for (const auto& entry : delegates_)
        keys.insert(entry.first);
    return keys;
}

std::any MeterSet::ValueForKey(const String& name)
{
    const auto found = collections_.find(name);
    if (found == collections_.end())
        return {};
    // The cast fixes the type held in the std::any: std::any_cast must ask for exactly
    // KeyValueCoding*. The raw pointer does not keep the collection alive, and registering the
    // same element name again can destroy it; GetCollection shares ownership instead.
    return std::any(static_cast<Controller::KeyValueCoding*>(found->second.get()));
}

std::set<String> MeterSet::AllKeys() const
{
    std::set<String> keys;
    for (const auto& entry : collections_)
        keys.insert(entry.first);
    return keys;
}

void MeterSet::RegisterMeters(Element& element)
{
    collections_[element.GetName()] = std::make_shared<MeterDelegatesCollection>(element.GetMeterDelegates());
}

std::shared_ptr<MeterDelegatesCollection> MeterSet::GetCollection(const String& elementName) const
{
    const auto found = collections_.find(elementName);
    return found == collections_.end() ? nullptr : found->second;
}

} // namespace DSP::Meter
