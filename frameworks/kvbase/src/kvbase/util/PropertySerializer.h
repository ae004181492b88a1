#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/PropertyHolder.h"
#include "kvbase/util/text/String.h"

#include <any>
#include <functional>
#include <map>
#include <vector>

namespace Util {

// The text forms of property types: for each type name a writer and a reader, and for
// enumerations the value names. A type has a writer exactly when it has a reader; the first
// registration of a name stays. Nothing here throws: bad text and wrong types give false,
// an invalid text or an empty value. One per canvas; UI thread only.
class PropertySerializer {
public:
    using Writer = std::function<checked_value<String>(const std::any&)>;
    using Reader = std::function<std::any(const String&)>;

    struct SerializedProperty {
        String name;
        String typeName;
        String text;
    };

    // Stores a writer that answers only for a value holding exactly a T and a reader that wraps
    // what it reads in a T. False, with nothing changed, when the name is taken or a function is empty.
    template <typename T>
    bool RegisterType(const String& typeName, std::function<checked_value<String>(const T&)> writer,
                      std::function<checked_value<T>(const String&)> reader)
    {
        if (!writer || !reader)
            return false;
        return RegisterConversion(
            typeName,
            [writer = std::move(writer)](const std::any& value) -> checked_value<String> {
                const T* held = std::any_cast<T>(&value);
                return held != nullptr ? writer(*held) : checked_value<String>();
            },
            [reader = std::move(reader)](const String& text) -> std::any {
                const checked_value<T> read = reader(text);
                return read ? std::any(*read) : std::any();
            });
    }

    // An enumeration held as E, whose value i is names[i]. Reading ignores ASCII case; a value
    // beyond the names writes nothing.
    template <typename E> bool RegisterEnumType(const String& typeName, const char* const* names, unsigned count)
    {
        std::vector<String> table(names, names + count);
        const bool registered = RegisterType<E>(
            typeName,
            [table](const E& value) -> checked_value<String> {
                const auto index = static_cast<long long>(value);
                if (index < 0 || index >= static_cast<long long>(table.size()))
                    return {};
                return table[static_cast<size_t>(index)];
            },
            [table](const String& text) -> checked_value<E> {
                const checked_value<unsigned> index = FindEnumName(table, text);
                return index ? checked_value<E>(static_cast<E>(*index)) : checked_value<E>();
            });
        if (registered)
            valueNames_[typeName] = std::move(table);
        return registered;
    }

    // What widget constructors use for an enumerated property: registers the type on first use,
    // adds the property, connects the handler and calls it once so the initial value applies.
    template <typename E>
    bool AddEnumProperty(PropertyHolder& holder, const String& typeName, const char* const* names, unsigned count,
                         const String& propertyName, E initialValue, const std::function<void()>& handler)
    {
        if (!HasReader(typeName))
            RegisterEnumType<E>(typeName, names, count);
        const bool added = static_cast<bool>(holder.AddProperty<E>(propertyName, typeName, initialValue));
        holder.ConnectChanged(propertyName, handler);
        handler();
        return added;
    }

    // Empty for a type without value names.
    std::vector<String> GetEnumValueNames(const String& typeName) const;
    bool HasReader(const String& typeName) const { return readers_.count(typeName) != 0; }

    // Writes the entry's stored value. False, outputs untouched, when the type has no writer or
    // the value gives no text; otherwise the outputs are set and the answer is the entry's InLayout.
    bool SerializeProperty(const String& name, const PropertyEntry& entry, String& outName, String& outTypeName,
                           String& outText) const;
    // Every property SerializeProperty answers true for, in name order.
    void SerializeProperties(const PropertyHolder& holder, std::vector<SerializedProperty>& out) const;

    // Sets the stored value of a declared property from text of its own type name. On failure the
    // holder is unchanged and, when diagnostic is given, it receives the reason (a debug text).
    bool DeserializeProperty(PropertyHolder& holder, const String& name, const String& typeName, const String& text,
                             String* diagnostic = nullptr) const;

private:
    bool RegisterConversion(const String& typeName, Writer writer, Reader reader);
    static checked_value<unsigned> FindEnumName(const std::vector<String>& names, const String& text);

    std::map<String, Writer> writers_;
    std::map<String, Reader> readers_;
    std::map<String, std::vector<String>> valueNames_;
};

} // namespace Util
