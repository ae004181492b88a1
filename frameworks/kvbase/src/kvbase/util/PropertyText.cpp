// Conversion between properties and the text of layout files.
#include "kvbase/util/PropertyHolder.h"
#include "kvbase/util/PropertyTypeRegistry.h"

namespace Util {

bool PropertyTypeRegistry::SerializeProperty(const PropertyHolder::Property& property, String& name,
                                             String& typeName, String& text) const
{
    const Serializer* serializer = FindSerializer(property.typeName);
    if (!serializer)
        return false;
    const checked_value<String> formatted = (*serializer)(property.value);
    if (!formatted)
        return false;
    name = property.name;
    typeName = property.typeName;
    text = formatted.Value();
    // Formatted, but not to be stored unless the property is saved.
    return property.saved;
}

bool PropertyTypeRegistry::SerializeAll(const PropertyHolder& holder, std::vector<SerializedProperty>& out) const
{
    for (const auto& [key, property] : holder.GetProperties()) {
        SerializedProperty serialized;
        if (SerializeProperty(property, serialized.name, serialized.typeName, serialized.text))
            out.push_back(std::move(serialized));
    }
    return true;
}

bool PropertyHolder::DeserializeProperty(const PropertyTypeRegistry& registry, PropertyHolder& holder,
                                         const String& name, const String& typeName, const String& text)
{
    const PropertyTypeRegistry::Deserializer* deserializer = registry.FindDeserializer(typeName);
    if (!deserializer)
        return false;
    checked_value<std::any> value = (*deserializer)(text);
    if (!value)
        return false;
    Property* property = holder.FindProperty(name);
    if (!property || property->typeName != typeName)
        return false;
    if (!StoreValue(holder, *property, value.Value()))
        return false;
    property->setFromStoredData = true;
    return true;
}

} // namespace Util
