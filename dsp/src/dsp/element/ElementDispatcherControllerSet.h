#pragma once

#include "kvbase/util/params/ControllerSet.h"

#include "kvbase/util/text/String.h"

#include <map>
#include <memory>
#include <variant>

namespace DSP {
class ElementDispatcher;
}

namespace Controller {

class ElementDispatcherBoolController;
class ElementDispatcherEnumController;
class ElementDispatcherFloatController;

// The controllers of an element dispatcher's parameters: one per parameter name,
// made on the first request and kept until the element goes. Each repeats its
// parameter's change signal. UI thread only.
class ElementDispatcherControllerSet : public ControllerSet {
public:
    // The element owns the set.
    explicit ElementDispatcherControllerSet(DSP::ElementDispatcher* element);
    ~ElementDispatcherControllerSet() override;

    // Null when the element has no parameter of that type under the name, or the
    // name already has a controller of another type.
    FloatParam* GetFloatController(const String& name) override;
    BoolParam* GetBoolController(const String& name) override;
    EnumParam* GetEnumController(const String& name) override;

    DSP::ElementDispatcher* GetElement() const { return element_; }

private:
    // Alternatives in tag order: float 0, bool 1, enum 2.
    using Entry = std::variant<std::shared_ptr<ElementDispatcherFloatController>,
                               std::shared_ptr<ElementDispatcherBoolController>,
                               std::shared_ptr<ElementDispatcherEnumController>>;

    DSP::ElementDispatcher* element_;
    std::map<String, Entry> controllers_;
};

} // namespace Controller
