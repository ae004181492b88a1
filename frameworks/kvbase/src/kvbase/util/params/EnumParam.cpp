/*
 * Gives every value of a choice an empty name by default.
 */
#include "kvbase/util/params/EnumParam.h"

namespace Controller {

EnumParam::~EnumParam() = default;

String EnumParam::GetValueName(unsigned) const
{
    return String();
}

} // namespace Controller
