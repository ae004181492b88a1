#include "kvbase/util/PropertyTypeRegistry.h"

namespace Util {

void PropertyTypeRegistry::RegisterType(const String& typeName, Serializer serializer, Deserializer deserializer)
{
    if (serializer)
        serializers_[typeName] = std::move(serializer);
    if (deserializer)
        deserializers_[typeName] = std::move(deserializer);
}

const PropertyTypeRegistry::Serializer* PropertyTypeRegistry::FindSerializer(const String& typeName) const
{
    auto found = serializers_.find(typeName);
    return found == serializers_.end() ? nullptr : &found->second;
}

const PropertyTypeRegistry::Deserializer* PropertyTypeRegistry::FindDeserializer(const String& typeName) const
{
    auto found = deserializers_.find(typeName);
    return found == deserializers_.end() ? nullptr : &found->second;
}

} // namespace Util
