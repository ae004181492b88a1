#include "kvbase/util/PropertySerializer.h"

namespace Util {

bool PropertySerializer::RegisterConversion(const String& typeName, Writer writer, Reader reader)
{
    if (writers_.count(typeName) != 0 || readers_.count(typeName) != 0)
        return false;
    writers_.emplace(typeName, std::move(writer));
    readers_.emplace(typeName, std::move(reader));
    return true;
}

checked_value<unsigned> PropertySerializer::FindEnumName(const std::vector<String>& names, const String& text)
{
    const String lower = text.ToLower();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].ToLower() == lower)
            return static_cast<unsigned>(i);
    }
    return {};
}

std::vector<String> PropertySerializer::GetEnumValueNames(const String& typeName) const
{
    auto found = valueNames_.find(typeName);
    return found == valueNames_.end() ? std::vector<String>() : found->second;
}

bool PropertySerializer::SerializeProperty(const String& name, const PropertyEntry& entry, String& outName,
                                           String& outTypeName, String& outText) const
{
    if (!entry.TypeName)
        return false;
    auto writer = writers_.find(*entry.TypeName);
    if (writer == writers_.end())
        return false;
    const checked_value<String> text = writer->second(entry.StoredValue);
    if (!text)
        return false;
    outName = name;
    outTypeName = *entry.TypeName;
    outText = *text;
    return entry.InLayout;
}

void PropertySerializer::SerializeProperties(const PropertyHolder& holder, std::vector<SerializedProperty>& out) const
{
    for (const auto& [key, entry] : holder.GetProperties()) {
        SerializedProperty serialized;
        if (SerializeProperty(key, entry, serialized.name, serialized.typeName, serialized.text))
            out.push_back(std::move(serialized));
    }
}

bool PropertySerializer::DeserializeProperty(PropertyHolder& holder, const String& name, const String& typeName,
                                             const String& text, String* diagnostic) const
{
    auto fail = [diagnostic](const String& message) {
        if (diagnostic != nullptr)
            *diagnostic = message;
        return false;
    };
    auto reader = readers_.find(typeName);
    if (reader == readers_.end())
        return fail(String("Could not find deserialization function for property \"%1\" of type \"%2\"")
                        .Arg(name)
                        .Arg(typeName));
    std::any value = reader->second(text);
    if (!value.has_value())
        return fail(String("Deserializing property \"%1\" of type \"%2\" and value \"%3\" failed.")
                        .Arg(name)
                        .Arg(typeName)
                        .Arg(text));
    auto entry = holder.GetProperties().find(name);
    if (entry == holder.GetProperties().end())
        return fail(String("Could not find property \"%1\" to serialize").Arg(name));
    const String entryType = entry->second.TypeName.ValueOr(String());
    if (entryType != typeName)
        return fail(String("Deserializing property \"%1\" failed because type \"%2\" does not match specified "
                           "type \"%3\" .")
                        .Arg(name)
                        .Arg(entryType)
                        .Arg(typeName));
    if (!holder.SetStoredValue(name, std::move(value)))
        return false;
    holder.MarkInLayout(name);
    return true;
}

} // namespace Util
