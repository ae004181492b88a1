/*
 * Forwards a meter view's key-path properties to either a property holder or a window. The two
 * owners differ in where a path is resolved: one uses the root given at construction, the other
 * the window's frame. A meter view adds a property first; its change handler then reads the path
 * back and resolves it to find the new delegate.
 */
#include "vesk/display/MeterPropertyOwner.h"

#include "kvbase/util/PropertyHolder.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

namespace UI {

boost::signals2::connection PropertyHolderMeterOwner::AddKeyPathProperty(const String& name, const String& keyPath,
                                                                         std::function<void()> onChanged)
{
    // The handler is connected after the property is added, so adding the first value does not run
    // it.
    properties_.AddProperty(name, String("KeyPath"), keyPath);
    return properties_.ConnectChanged(name, std::move(onChanged));
}

bool PropertyHolderMeterOwner::SetKeyPathTargetType(const String& name, const String& typeName)
{
    return properties_.SetKeyPathTargetType(name, typeName);
}

String PropertyHolderMeterOwner::GetKeyPath(const String& name)
{
    // MeterUI ignores an empty path and keeps its current delegate.
    return properties_.GetProperty<String>(name).ValueOr(String());
}

std::any PropertyHolderMeterOwner::ResolveKeyPath(const String& keyPath)
{
    if (root_ == nullptr)
        return {};
    return root_->ResolveKeyPath(keyPath);
}

} // namespace UI

namespace UI {

boost::signals2::connection WindowMeterOwner::AddKeyPathProperty(const String& name, const String& keyPath,
                                                                 std::function<void()> onChanged)
{
    window_.AddProperty(name, String("KeyPath"), keyPath);
    return window_.ConnectChanged(name, std::move(onChanged));
}

bool WindowMeterOwner::SetKeyPathTargetType(const String& name, const String& typeName)
{
    return window_.SetKeyPathTargetType(name, typeName);
}

String WindowMeterOwner::GetKeyPath(const String& name)
{
    return window_.GetProperty<String>(name).ValueOr(String());
}

std::any WindowMeterOwner::ResolveKeyPath(const String& keyPath)
{
    // The frame is fetched on each call rather than stored, so resolution follows whichever frame
    // the window reports now; without one the result is empty.
    Frame* frame = window_.GetFrame();
    return frame != nullptr ? frame->ResolveKeyPath(keyPath) : std::any();
}

} // namespace UI
