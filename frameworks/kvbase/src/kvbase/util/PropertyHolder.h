#pragma once

#include "kvbase/util/String.h"

#include <boost/signals2/signal.hpp>

#include <any>
#include <map>

namespace Util {

class PropertyTypeRegistry;

// A table of named, typed properties ordered by name: window properties of the toolkit and the
// attribute properties of element parameters. UI thread only.
class PropertyHolder {
public:
    struct Property {
        String name;
        String typeName;            // the registered type name ("Bool", ...)
        std::any value;             // may be empty
        bool notify = false;        // fire changed when a value is stored
        bool saved = true;          // written to layout files
        bool setFromStoredData = false;
        boost::signals2::signal<void(const std::any&)> changed;
    };

    // Adds a property, or gives an existing one of that name the new type, value and flags.
    Property& AddProperty(const String& name, const String& typeName, std::any value, bool notify = false,
                          bool saved = true);
    Property* FindProperty(const String& name);
    const Property* FindProperty(const String& name) const;

    const std::map<String, Property>& GetProperties() const { return properties_; }

    // When value holds the type that property holds, replaces the held value with it, fires the
    // property's change signal when it asks for notification, and answers true; otherwise leaves
    // the property as it was and answers false.
    static bool StoreValue(PropertyHolder& holder, Property& property, std::any value);

    // Restores a property from its text form through the registry's deserializer of typeName.
    // False, with the property unchanged, when the type is unknown, the text does not convert, the
    // holder has no such property, the property is registered under another type name or the
    // value's type does not match; after a restore the property is marked as set from stored data.
    static bool DeserializeProperty(const PropertyTypeRegistry& registry, PropertyHolder& holder, const String& name,
                                    const String& typeName, const String& text);

private:
    std::map<String, Property> properties_;
};

} // namespace Util
