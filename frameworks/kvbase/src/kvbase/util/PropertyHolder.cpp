#include "kvbase/util/PropertyHolder.h"

namespace Util {

PropertyHandle PropertyHolder::AddPropertyValue(const String& name, const String& typeName, std::any initialValue)
{
    if (Find(name) != nullptr)
        return {};
    PropertyEntry entry;
    entry.TypeName = typeName;
    entry.StoredValue = initialValue;
    entry.Value = std::move(initialValue);
    properties_.emplace(name, std::move(entry));
    return PropertyHandle(this, name);
}

bool PropertyHolder::SetPropertyValue(const String& name, std::any value)
{
    PropertyEntry* entry = Find(name);
    if (entry == nullptr)
        return false;
    entry->FollowsStored = false;
    if (entry->Value.type() != value.type())
        return false;
    entry->Value = std::move(value);
    // A copy: a handler may connect further handlers while it runs.
    const std::shared_ptr<PropertyEntry::Notification> changed = entry->Changed;
    (*changed)();
    return true;
}

bool PropertyHolder::SetStoredValue(const String& name, std::any value)
{
    PropertyEntry* entry = Find(name);
    if (entry == nullptr || entry->StoredValue.type() != value.type())
        return false;
    entry->StoredValue = value;
    if (entry->FollowsStored && entry->Value.type() == value.type()) {
        entry->Value = std::move(value);
        const std::shared_ptr<PropertyEntry::Notification> changed = entry->Changed;
        (*changed)();
    }
    return true;
}

std::pair<String, PropertyEntry> PropertyHolder::GetPropertyEntry(const String& name) const
{
    const PropertyEntry* entry = Find(name);
    if (entry == nullptr)
        return {String(), PropertyEntry()};
    return {name, *entry};
}

void PropertyHolder::MarkInLayout(const String& name)
{
    if (PropertyEntry* entry = Find(name))
        entry->InLayout = true;
}

bool PropertyHolder::SetKeyPathTargetType(const String& name, const String& typeName)
{
    PropertyEntry* entry = Find(name);
    if (entry == nullptr || entry->KeyPathTargetType.IsValid())
        return false;
    entry->KeyPathTargetType = typeName;
    return true;
}

boost::signals2::connection PropertyHolder::ConnectChanged(const String& name, const Slot& handler)
{
    PropertyEntry* entry = Find(name);
    return entry != nullptr ? entry->Changed->connect(handler) : spare_.connect(handler);
}

const PropertyEntry* PropertyHolder::Find(const String& name) const
{
    auto found = properties_.find(name);
    return found == properties_.end() ? nullptr : &found->second;
}

PropertyEntry* PropertyHolder::Find(const String& name)
{
    auto found = properties_.find(name);
    return found == properties_.end() ? nullptr : &found->second;
}

} // namespace Util
