#pragma once

#include "kvbase/util/Object.h"
#include "kvbase/util/params/KeyValueCoding.h"

#include <memory>

namespace Controller {
class SyncedHzFloatController;
}

namespace UI {

class Canvas;

// The effect panels' key-value coding object, published as "EffectsUI": the two tempo-synced
// delay times, the routing enumerations of keys naming "ModSource" or "ModType", and the
// effect canopy's parameters for every other key. Without a published "DSPSet" the delay
// times are empty answers. UI thread.
class EffectsController : public Object, public Controller::KeyValueCoding {
public:
    explicit EffectsController(Canvas& canvas);
    ~EffectsController() override;

    std::any ValueForKey(const String& key) override;

private:
    std::shared_ptr<Controller::SyncedHzFloatController> delayLeft_;
    std::shared_ptr<Controller::SyncedHzFloatController> delayRight_;
    Canvas* canvas_;
};

} // namespace UI
