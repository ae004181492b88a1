/*
 * Hands out controllers by parameter name, building each on first request from the parameter the
 * element finds under that name. The three typed getters share one lookup and one map, so a name
 * is tied to the type that first succeeded. A new controller's signal is connected to the
 * parameter's change signal, which carries later changes to its listeners.
 */
#include "dsp/element/ElementDispatcherControllerSet.h"

#include "dsp/element/DispatchTable.h"
#include "dsp/element/ElementDispatcher.h"
#include "dsp/element/ElementDispatcherBoolController.h"
#include "dsp/element/ElementDispatcherEnumController.h"
#include "dsp/element/ElementDispatcherFloatController.h"
#include "dsp/element/ElementDispatcherParam.h"
#include "dsp/element/ElementDispatcherParamEnum.h"

namespace Controller {

namespace {

// Looks the name up, creating and wiring its controller on the first request.
// Controller is the controller class, T the parameter's value type.
template <typename ControllerType, typename T, typename Map, typename Find>
ControllerType* Lookup(Map& controllers, const String& name, Find find)
{
    auto it = controllers.find(name);
    if (it == controllers.end()) {
        auto* param = find(name);
        // A miss stores nothing, so asking for a float parameter as bool first does not block a
        // later float request.
        if (!param)
            return nullptr;
        auto controller = std::make_shared<ControllerType>(param);
        // The map's shared pointer keeps the controller alive after this scope; entries are never
        // erased, so the returned raw pointer stays valid as long as the set. Connecting only in
        // this branch keeps repeated lookups from announcing each change twice.
        it = controllers.emplace(name, controller).first;
        // Every value the record announces is repeated by the controller; the
        // connection ends with either signal.
        if (auto changed = param->GetTable()->template GetChangedSignal<T>(param->GetIndex()))
            changed->connect(controller->valueChanged);
    }
    // A name first served as float holds alternative 0; a later bool request finds that entry,
    // skips the search and gets null here.
    const auto* held = std::get_if<std::shared_ptr<ControllerType>>(&it->second);
    return held ? held->get() : nullptr;
}

} // namespace

ElementDispatcherControllerSet::ElementDispatcherControllerSet(DSP::ElementDispatcher* element) : element_(element)
{
}

ElementDispatcherControllerSet::~ElementDispatcherControllerSet() = default;

FloatParam* ElementDispatcherControllerSet::GetFloatController(const String& name)
{
    return Lookup<ElementDispatcherFloatController, float>(
        controllers_, name, [this](const String& key) { return element_->FindFloatParamImpl(key); });
}

BoolParam* ElementDispatcherControllerSet::GetBoolController(const String& name)
{
    return Lookup<ElementDispatcherBoolController, bool>(
        controllers_, name, [this](const String& key) { return element_->FindBoolParamImpl(key); });
}

EnumParam* ElementDispatcherControllerSet::GetEnumController(const String& name)
{
    return Lookup<ElementDispatcherEnumController, unsigned>(
        controllers_, name, [this](const String& key) { return element_->FindEnumParamImpl(key); });
}

} // namespace Controller
