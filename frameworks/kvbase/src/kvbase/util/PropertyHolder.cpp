#include "kvbase/util/PropertyHolder.h"

namespace Util {

PropertyHolder::Property& PropertyHolder::AddProperty(const String& name, const String& typeName, std::any value,
                                                      bool notify, bool saved)
{
    Property& property = properties_[name];
    property.name = name;
    property.typeName = typeName;
    property.value = std::move(value);
    property.notify = notify;
    property.saved = saved;
    return property;
}

PropertyHolder::Property* PropertyHolder::FindProperty(const String& name)
{
    auto found = properties_.find(name);
    return found == properties_.end() ? nullptr : &found->second;
}

const PropertyHolder::Property* PropertyHolder::FindProperty(const String& name) const
{
    auto found = properties_.find(name);
    return found == properties_.end() ? nullptr : &found->second;
}

bool PropertyHolder::StoreValue(PropertyHolder&, Property& property, std::any value)
{
    if (value.type() != property.value.type())
        return false;
    property.value = std::move(value);
    if (property.notify) {
        const std::any copy = property.value;
        property.changed(copy);
    }
    return true;
}

} // namespace Util
