#pragma once

#include "kvbase/util/params/KeyValueCoding.h"
#include "kvbase/util/params/PersistentBoolParam.h"
#include "kvbase/util/params/PersistentEnumParam.h"
#include "kvbase/util/params/PersistentFloatParam.h"

#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace Controller {

// One persistent parameter per key for an element, kept across rebuilds of
// the element: registering a key again points the same persistent parameter
// at the new parameter. Keys answer BoolParam*, EnumParam* or FloatParam*.
// Every persistent parameter it made lives as long as the holder.
// UI thread only.
class PersistentParamsHolder : public KeyValueCoding {
public:
    // The whole path is taken as one key.
    std::any ValueForKey(const String& key) override;
    std::any ResolveKeyPath(const String& keyPath) override;
    std::set<String> AllKeys() const override;
    ~PersistentParamsHolder() override;

    // Afterwards the key holds a persistent parameter of that kind following
    // the parameter (or its fallback when it is null). A key of another kind
    // is replaced.
    void RegisterBool(const String& key, BoolParam* param);
    void RegisterEnum(const String& key, EnumParam* param);
    void RegisterFloat(const String& key, FloatParam* param);

private:
    template <typename Persistent, typename Target> void Register(const String& key, Target* param);

    std::map<String, std::variant<PersistentBoolParam*, PersistentEnumParam*, PersistentFloatParam*>> entries_;
    std::vector<std::shared_ptr<Object>> owned_;
};

} // namespace Controller
