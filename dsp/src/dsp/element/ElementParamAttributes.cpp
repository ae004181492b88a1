/*
 * Attaches named, typed values to a parameter's attribute record.
 */
#include "dsp/element/ElementParamAttributes.h"

#include <utility>

namespace DSP {

Util::PropertyHandle ElementParamAttributes::AddProperty(const String& name, const String& typeName, std::any value)
{
    // Record copies taken while this is null don't get the holder made here.
    if (!properties)
        properties = std::make_shared<Util::PropertyHolder>();
    return properties->AddPropertyValue(name, typeName, std::move(value));
}

} // namespace DSP
