#pragma once

#include "kvbase/util/Object.h"
#include "kvbase/util/text/String.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Controller {
class EnumParam;
class FloatParam;
} // namespace Controller

namespace UI {

class ModController;
class VeskModKnobAmountContainer;
class Window;

// What a parameter pointer at a key path is, through the window's frame; null when the key
// does not resolve to that type.
template <typename P> P* ResolveParam(const Window& window, const String& keyPath);
// The modulation controller published under "Mod", or null.
ModController* PublishedModController(const Window& window);

// The windowless companion of a modulation knob or slider group: the three slots of the
// modulated parameter (source type, amount, colours and radius of each), the two combine
// operations, and the assign menu's choice. Holds parameters by pointer only. UI thread.
class VeskModControllerCommon : public Object {
public:
    struct Target {
        Controller::EnumParam* sourceType = nullptr;
        Controller::FloatParam* amount = nullptr;
        uint32_t positive = 0;
        uint32_t negative = 0;
        float radius = 5.0f;
    };

    VeskModControllerCommon(Window* owner, VeskModKnobAmountContainer* amounts);
    ~VeskModControllerCommon() override;

    // True when none of the three slots has a source.
    boost::signals2::signal<void(bool)> SourcesChanged;

    void SetKeyPath(const String& keyPath);
    void HandleModAssignItem(const String& item);
    const Target& GetTarget(unsigned slot) const { return targets_[std::min(slot, 2u)]; }
    unsigned GetCombineOperation(unsigned slot) const;
    void SetCombineOperation(unsigned slot, unsigned value);
    void UpdateArcs();
    // The radius of a slot's record; owners write their "Arc %1 Radius" here.
    void SetRadius(unsigned slot, float radius);

    const String& GetTargetGroup() const { return group_; }
    const String& GetTargetName() const { return name_; }
    // The "routing." or "Mod." path of the last key path; empty when none bound.
    const String& GetPath() const { return path_; }

private:
    std::array<Target, 3> targets_;
    std::vector<Controller::EnumParam*> combine_;
    Window* owner_;
    VeskModKnobAmountContainer* amounts_;
    String group_, name_, path_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
