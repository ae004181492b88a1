#pragma once

#include "dsp/element/Element.h"

#include "kvbase/util/text/String.h"

#include <map>

namespace DSP {

// Lists the parameters a user changed: every persistence-0 parameter whose UI
// value differs from its default goes into the map of its type under its name,
// an enum as the name of its value. Parameters at their default, and those kept
// in the settings store or nowhere, are left out. The maps stay the caller's.
// UI thread.
class HumanReadableParamVisitor : public Element::ParamVisitor {
public:
    HumanReadableParamVisitor(std::map<String, float>& floats, std::map<String, bool>& bools,
                              std::map<String, String>& texts);
    ~HumanReadableParamVisitor() override;

    void VisitFloat(const String& name, const ElementParam<float>& param) override;
    void VisitBool(const String& name, const ElementParam<bool>& param) override;
    void VisitEnum(const String& name, const ElementParamEnum& param) override;

private:
    std::map<String, float>& floats_;
    std::map<String, bool>& bools_;
    std::map<String, String>& texts_;
};

} // namespace DSP
