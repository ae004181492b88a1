/*
 * Keeps a map from key to a typed pointer, and beside it a list that owns the objects. Register
 * either retargets the object already under the key or makes a new one, and ValueForKey hands it
 * out as its base interface. What callers hold is the persistent object and not the parameter
 * behind it, so registering the same kind again needs no new lookup.
 */
#include "kvbase/util/params/PersistentParamsHolder.h"

#include <type_traits>

namespace Controller {

PersistentParamsHolder::~PersistentParamsHolder() = default;

std::any PersistentParamsHolder::ValueForKey(const String& key)
{
    auto found = entries_.find(key);
    if (found == entries_.end())
        return {};
    return std::visit(
        [](auto* param) -> std::any {
            using P = std::remove_pointer_t<decltype(param)>;
            // std::any gives back only the exact type stored, so the pointer is cast to its base
            // first: a caller must ask for BoolParam*, not PersistentBoolParam*.
            if constexpr (std::is_same_v<P, PersistentBoolParam>)
                return static_cast<BoolParam*>(param);
            else if constexpr (std::is_same_v<P, PersistentEnumParam>)
                return static_cast<EnumParam*>(param);
            else
                return static_cast<FloatParam*>(param);
        },
        found->second);
}

std::any PersistentParamsHolder::ResolveKeyPath(const String& keyPath)
{
    return ValueForKey(keyPath);
}

std::set<String> PersistentParamsHolder::AllKeys() const
{
    std::set<String> keys;
    for (const auto& entry : entries_)
        keys.insert(entry.first);
    return keys;
}

template <typename Persistent, typename Target> void PersistentParamsHolder::Register(const String& key, Target* param)
{
    auto found = entries_.find(key);
    if (found != entries_.end()) {
        // get_if gives null when the key holds another kind, and a new object is then made below.
        if (Persistent* const* existing = std::get_if<Persistent*>(&found->second)) {
            (*existing)->SetTarget(param);
            return;
        }
    }
    auto persistent = std::make_shared<Persistent>(param);
    // Owned apart from the map, so when another kind overwrites the entry the earlier object lives
    // on and pointers to it stay valid.
    owned_.push_back(persistent);
    entries_[key] = persistent.get();
}

void PersistentParamsHolder::RegisterBool(const String& key, BoolParam* param)
{
    Register<PersistentBoolParam>(key, param);
}

void PersistentParamsHolder::RegisterEnum(const String& key, EnumParam* param)
{
    Register<PersistentEnumParam>(key, param);
}

void PersistentParamsHolder::RegisterFloat(const String& key, FloatParam* param)
{
    Register<PersistentFloatParam>(key, param);
}

} // namespace Controller
