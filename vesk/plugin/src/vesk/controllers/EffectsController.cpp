/*
 * Answers the effect panels' lookups, mostly by prefixing the key and passing it on to the canvas.
 * The two delay times are instead fetched once, at construction, and shared from then on. The
 * canvas has to outlive this object, since lookups and the destructor use it.
 */
#include "vesk/controllers/EffectsController.h"

#include "vesk/controllers/PublishedObjects.h"
#include "vesk/synth/VeskDSPSet.h"

#include "ui/core/Canvas.h"

#include "kvbase/util/params/SyncedHzFloatController.h"

namespace UI {

namespace {
constexpr const char* kName = "EffectsUI";
}

EffectsController::EffectsController(Canvas& canvas) : Object(String("Effects Controller UI")), canvas_(&canvas)
{
    canvas.SetValueForKey(String(kName), static_cast<Controller::KeyValueCoding*>(this));
    if (const auto* contents = PublishedSetContents(canvas)) {
        delayLeft_ = contents->GetDelayTimeLeft();
        delayRight_ = contents->GetDelayTimeRight();
    }
}

EffectsController::~EffectsController()
{
    // Only our own entry: a name published first by another object stays.
    const std::any published = canvas_->ValueForKey(String(kName));
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing. It matches the exact type only, hence the casts to KeyValueCoding*.
    auto* const* object = std::any_cast<Controller::KeyValueCoding*>(&published);
    if (object && *object == static_cast<Controller::KeyValueCoding*>(this))
        canvas_->RemoveValueForKey(String(kName));
}

std::any EffectsController::ValueForKey(const String& key)
{
    const auto param = [](const std::shared_ptr<Controller::SyncedHzFloatController>& time) {
        // Handed out as FloatParam*, since any_cast would not convert from the derived pointer
        // type.
        return time ? std::any(static_cast<Controller::FloatParam*>(time.get())) : std::any();
    };
    if (key == "Delay_TimeLeft")
        return param(delayLeft_);
    if (key == "Delay_TimeRight")
        return param(delayRight_);
    if (key.IndexOfString("ModSource") || key.IndexOfString("ModType"))
        return canvas_->ResolveKeyPath(String("routing.") + key);
    return canvas_->ResolveKeyPath(String("dsp.EffectCanopy.") + key);
}

} // namespace UI
