#pragma once

#include "dsp/element/ElementParam.h"
#include "dsp/element/ElementParamEnum.h"

#include "kvbase/util/text/String.h"

#include <map>
#include <variant>

namespace DSP {

// One entry of an element's parameter map; the kinds are float, bool and enum, in
// the order of ElementParamValue.
using ElementParamVariant = std::variant<ElementParam<float>, ElementParam<bool>, ElementParamEnum>;
// Parameter name to its handle, in String order.
using ElementParamMap = std::map<String, ElementParamVariant>;

} // namespace DSP
