/*
 * Collects changed parameters into three caller-supplied maps, one per value type.
 * Element::VisitParams calls the method matching each parameter, and all three methods share one
 * test for what is listed.
 */
#include "dsp/element/HumanReadableParamVisitor.h"

#include "dsp/element/ChangeOrigin.h"

namespace DSP {

namespace {

// Saved in presets and host state, and so something a user set.
template <typename Param> bool IsListed(const Param& param)
{
    // The comparison is exact, without a tolerance, so even a tiny float difference from the
    // default lists the parameter.
    return param.GetInfo().persistence == 0 && param.GetValue(ChangeOrigin::kSideUI) != param.GetDefaultValue();
}

} // namespace

HumanReadableParamVisitor::HumanReadableParamVisitor(std::map<String, float>& floats, std::map<String, bool>& bools,
                                                     std::map<String, String>& texts)
    : floats_(floats), bools_(bools), texts_(texts)
{
}

HumanReadableParamVisitor::~HumanReadableParamVisitor() = default;

void HumanReadableParamVisitor::VisitFloat(const String& name, const ElementParam<float>& param)
{
    // The maps are never cleared here: a parameter back at its default leaves an older entry
    // standing, so start with empty maps.
    if (IsListed(param))
        floats_[name] = param.GetValue(ChangeOrigin::kSideUI);
}

void HumanReadableParamVisitor::VisitBool(const String& name, const ElementParam<bool>& param)
{
    if (IsListed(param))
        bools_[name] = param.GetValue(ChangeOrigin::kSideUI);
}

void HumanReadableParamVisitor::VisitEnum(const String& name, const ElementParamEnum& param)
{
    if (IsListed(param))
        texts_[name] = param.GetValueName(param.GetValue(ChangeOrigin::kSideUI));
}

} // namespace DSP
