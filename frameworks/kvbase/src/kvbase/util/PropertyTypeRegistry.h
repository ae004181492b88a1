#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/PropertyHolder.h"
#include "kvbase/util/String.h"

#include <any>
#include <functional>
#include <map>
#include <vector>

namespace Util {

// The text forms of property types, one serializer and one deserializer per type name; the
// canvas fills it with the types it supports. UI thread only.
class PropertyTypeRegistry {
public:
    using Serializer = std::function<checked_value<String>(const std::any&)>;
    using Deserializer = std::function<checked_value<std::any>(const String&)>;

    struct SerializedProperty {
        String name;
        String typeName;
        String text;
    };

    // Either function may be empty: the type then has no text form in that direction.
    void RegisterType(const String& typeName, Serializer serializer, Deserializer deserializer);

    const Serializer* FindSerializer(const String& typeName) const;
    const Deserializer* FindDeserializer(const String& typeName) const;

    // Formats one property. False when its type has no serializer or its value gives no text;
    // otherwise the outs are set and the answer is the property's saved flag.
    bool SerializeProperty(const PropertyHolder::Property& property, String& name, String& typeName,
                           String& text) const;

    // Appends every property that SerializeProperty answers true for, in name order. Always true.
    bool SerializeAll(const PropertyHolder& holder, std::vector<SerializedProperty>& out) const;

private:
    std::map<String, Serializer> serializers_;
    std::map<String, Deserializer> deserializers_;
};

} // namespace Util
