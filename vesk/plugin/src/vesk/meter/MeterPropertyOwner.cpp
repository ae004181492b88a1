/*
 * Stores meter key paths as text in a property holder and hands each path to the root object for
 * resolving only when asked, so a path may be set before its target exists.
 */
#include "vesk/meter/MeterPropertyOwner.h"

#include "kvbase/util/KeyValueCoding.h"
#include "kvbase/util/PropertyHolder.h"

namespace UI {

boost::signals2::connection PropertyHolderMeterOwner::AddKeyPathProperty(const String& name, const String& keyPath,
                                                                          std::function<void()> onChanged)
{
    properties_.AddProperty(name, String("KeyPath"), keyPath);
    return properties_.ConnectChanged(name, std::move(onChanged));
}

void PropertyHolderMeterOwner::SetKeyPathTargetType(const String& name, const String& typeName)
{
    properties_.SetKeyPathTargetType(name, typeName);
}

String PropertyHolderMeterOwner::GetKeyPath(const String& name)
{
    return properties_.GetProperty<String>(name).ValueOr(String());
}

std::any PropertyHolderMeterOwner::ResolveKeyPath(const String& keyPath)
{
    // Without a root the result is an empty any, which MeterUI's AsDelegate turns into null,
    // leaving the watched delegate in place.
    if (root_ == nullptr)
        return {};
    return root_->ResolveKeyPath(keyPath);
}

} // namespace UI
