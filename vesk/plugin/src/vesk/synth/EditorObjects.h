#pragma once

#include <functional>
#include <memory>

class Plugin;

namespace UI {
class VeskController;
}

namespace Util {
class ConfigFile;
}

namespace DSP {

class DSPSet;
class VeskTransform;

namespace Vesk {

class ModRoutingController;

// The editor's side of one configuration of the synthesizer's set: its root
// controller and the undo steps of routing changes. The engine builds no
// editor itself; whoever runs one hands CreateDSPSet a factory of these, and
// the set makes them at every configuration. UI thread.
class EditorObjects {
public:
    struct Context {
        Util::ConfigFile* settings = nullptr;
        Plugin* plugin = nullptr;
        DSPSet* set = nullptr;
        VeskTransform* transform = nullptr;
    };

    virtual ~EditorObjects() = default;

    // Made with the objects, before the set builds its routing.
    virtual const std::shared_ptr<UI::VeskController>& GetRootController() const = 0;
    // Once the routing and the parameter remapper are in place.
    virtual void CreateControllers(ModRoutingController& routing) = 0;
};

// Empty: a set without an editor (offline rendering, engine tests).
using EditorObjectsFactory = std::function<std::unique_ptr<EditorObjects>(const EditorObjects::Context&)>;

} // namespace Vesk
} // namespace DSP
