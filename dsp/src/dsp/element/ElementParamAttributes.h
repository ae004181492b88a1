#pragma once

#include "kvbase/util/PropertyHolder.h"
#include "kvbase/util/text/String.h"

#include <any>
#include <cstdint>
#include <memory>

namespace DSP {

// The attribute vocabulary of element parameters: names of the properties an
// element may attach to a parameter.
namespace ParamProperty {
inline constexpr const char* kHostAutomatable = "Host Automatable";
inline constexpr const char* kHostAutomationGeneration = "Host Automation Generation";
inline constexpr const char* kSetControllerDirtyOnUserChange = "SetControllerDirtyOnUserChange";
inline constexpr const char* kPoolIndex = "Pool Index";
inline constexpr const char* kLinkable = "Linkable";
inline constexpr const char* kInMacroStyles = "In Macro Styles";
inline constexpr const char* kQuantizeToInteger = "Quantize To Integer";
inline constexpr const char* kMIDICCAssignable = "MIDI CC Assignable";
inline constexpr const char* kLiteModeMappable = "Lite Mode Mappable";
inline constexpr const char* kPoolCopyable = "Pool Copyable";
inline constexpr const char* kRandomizable = "Randomizable";
inline constexpr const char* kTooltip = "Tooltip";
inline constexpr const char* kScaleType = "Scale Type";
} // namespace ParamProperty

// What the rest of the system knows about one parameter besides its value.
// Filled while the element registers its parameters, read-only afterwards.
struct ElementParamAttributes {
    // persistence: where the value is kept.
    static constexpr int32_t kSavedInState = 0;   // presets and host state
    static constexpr int32_t kStoredInConfig = 1; // the settings store
    static constexpr int32_t kTransient = 2;      // nowhere
    static constexpr int32_t kDefaultHostKind = 25;

    int32_t persistence = kSavedInState;
    String infoText;
    bool infoFlag = false;
    int32_t hostKind = kDefaultHostKind;
    // Null until the first property is added; copies of the record share it.
    std::shared_ptr<Util::PropertyHolder> properties;

    // Creates the property table on the first call; a taken name keeps its first value. Registration time only.
    Util::PropertyHandle AddProperty(const String& name, const String& typeName, std::any value);
};

} // namespace DSP
