#pragma once

#include "dsp/element/ElementParamMap.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace DSP {

class Element;

// One automatable parameter as the host sees it. An entry whose row named no
// existing parameter holds an empty handle, so that it keeps its host index.
struct ParamSetEntry {
    String displayName;
    ElementParamVariant param;
    // Kept for the entry's users; 0 when built.
    uint32_t valueA = 0;
    uint32_t valueB = 0;
    // The element set's key of the parameter's element, which its own name need not be;
    // empty while the handle is.
    String elementId;
};

// The ordered list of automatable parameters; a position is a host parameter
// index. Built on the thread that configures the transform; read by the shell
// under its locks.
class ParamSetBase {
public:
    ParamSetBase() = default;
    ParamSetBase(const ParamSetBase&) = delete;
    ParamSetBase& operator=(const ParamSetBase&) = delete;
    virtual ~ParamSetBase() = default;

    virtual const std::vector<ParamSetEntry>& GetEntries() const = 0;
    virtual std::vector<ParamSetEntry>& GetEntries() = 0;
    // The first position whose handle belongs to the element and has the id.
    virtual checked_value<unsigned> IndexOf(const Element* element, const String& parameterId) const;
    // The first position whose handle was found under that element key and has the id.
    virtual std::optional<unsigned> FindParam(const String& elementId, const String& parameterId) const;
    virtual void Clear() = 0;
};

} // namespace DSP
