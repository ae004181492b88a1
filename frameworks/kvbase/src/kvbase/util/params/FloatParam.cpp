/*
 * Supplies the neutral answers for parameters with no info text, flag or minus-infinity minimum.
 */
#include "kvbase/util/params/FloatParam.h"

namespace Controller {

FloatParam::~FloatParam() = default;

String FloatParam::GetInfoText() const
{
    return String();
}

bool FloatParam::GetInfoFlag() const
{
    return false;
}

bool FloatParam::IsMinimumMinusInfinity() const
{
    return false;
}

} // namespace Controller
