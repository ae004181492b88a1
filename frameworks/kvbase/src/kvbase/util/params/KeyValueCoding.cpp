/*
 * Walks a dotted key path object by object; the base class itself knows no keys.
 */
#include "kvbase/util/params/KeyValueCoding.h"

namespace Controller {

std::any KeyValueCoding::ValueForKey(const String&)
{
    return {};
}

std::any KeyValueCoding::ResolveKeyPath(const String& keyPath)
{
    const checked_value<unsigned> dot = keyPath.IndexOf('.');
    if (!dot)
        return ValueForKey(keyPath);
    const std::any head = ValueForKey(keyPath.Left(*dot));
    // The cast matches the exact type only, so a pointer stored as a derived type ends the walk.
    KeyValueCoding* const* next = std::any_cast<KeyValueCoding*>(&head);
    if (!next || !*next)
        return {};
    // For "a.b.c", the object under "a" resolves "b.c".
    return (*next)->ResolveKeyPath(keyPath.Mid(*dot + 1));
}

std::set<String> KeyValueCoding::AllKeys() const
{
    return {};
}

} // namespace Controller
