#pragma once

#include "kvbase/util/text/String.h"

#include <boost/signals2/connection.hpp>

#include <any>
#include <functional>

namespace Util {
class PropertyHolder;
}
namespace Controller {
class KeyValueCoding;
}

namespace UI {

class Window;

// What a meter watcher needs of the window it lives on: key-path design
// properties with change notifications, and the frame's key-value coding to
// resolve them. UI thread only.
class MeterPropertyOwner {
public:
    virtual ~MeterPropertyOwner() = default;

    // Adds a "KeyPath" property holding keyPath; onChanged runs on every change.
    virtual boost::signals2::connection AddKeyPathProperty(const String& name, const String& keyPath,
                                                           std::function<void()> onChanged) = 0;
    // Records once the type the property's key path must resolve to: true when it did now.
    virtual bool SetKeyPathTargetType(const String& name, const String& typeName) = 0;
    // The property's key path; empty when it has none.
    virtual String GetKeyPath(const String& name) = 0;
    // What the key path reaches; empty when it reaches nothing.
    virtual std::any ResolveKeyPath(const String& keyPath) = 0;
};

// The owner over a property holder and a key-value coding root, for views that
// are not windows yet.
class PropertyHolderMeterOwner final : public MeterPropertyOwner {
public:
    // Both outlive the owner; root may be null (nothing resolves).
    PropertyHolderMeterOwner(Util::PropertyHolder& properties, Controller::KeyValueCoding* root)
        : properties_(properties), root_(root)
    {
    }

    boost::signals2::connection AddKeyPathProperty(const String& name, const String& keyPath,
                                                   std::function<void()> onChanged) override;
    bool SetKeyPathTargetType(const String& name, const String& typeName) override;
    String GetKeyPath(const String& name) override;
    std::any ResolveKeyPath(const String& keyPath) override;

private:
    Util::PropertyHolder& properties_;
    Controller::KeyValueCoding* root_;
};

} // namespace UI

namespace UI {

// The owner for a view that is a toolkit window: its design properties, resolved through its
// frame's key-value coding (the editor frame reaches "dsp" and the canvas's named objects).
class WindowMeterOwner final : public MeterPropertyOwner {
public:
    // The window outlives the owner.
    explicit WindowMeterOwner(Window& window) : window_(window) {}

    boost::signals2::connection AddKeyPathProperty(const String& name, const String& keyPath,
                                                   std::function<void()> onChanged) override;
    bool SetKeyPathTargetType(const String& name, const String& typeName) override;
    String GetKeyPath(const String& name) override;
    std::any ResolveKeyPath(const String& keyPath) override;

private:
    Window& window_;
};

} // namespace UI
