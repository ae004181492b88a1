/*
 * Supplies the float kind's fallback, which PersistentParam::SetTarget asks for the first time it
 * is given no target.
 */
#include "kvbase/util/params/PersistentFloatParam.h"

namespace Controller {

PersistentFloatParam::PersistentFloatParam(FloatParam* target)
{
    SetTarget(target);
}

PersistentFloatParam::~PersistentFloatParam() = default;

std::unique_ptr<FloatParamMemory> PersistentFloatParam::MakeFallback(const FloatParam* old) const
{
    // With no earlier target to copy, the default is 0 and the range 0 to 1.
    if (!old)
        return std::make_unique<FloatParamMemory>(0.0f, 0.0f, 1.0f, String());
    const value_range<float> range = old->GetRange();
    return std::make_unique<FloatParamMemory>(old->GetDefaultValue(), range.first, range.last, old->GetInfoText());
}

} // namespace Controller
