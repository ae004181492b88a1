#pragma once

#include "plugincore/preset/ParamSetBase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DSP {

class DSPSetBase;

// The parameter list built from a tab-separated table: three columns (display
// name, element, parameter id), or seven (element, parameter id, kind,
// persistence, host index, display name, category), which also set each
// parameter's persistence mode and preset category. Same threads as the base.
class ParamSetImpl : public ParamSetBase {
public:
    struct Row {
        String displayName;
        String elementName;
        String parameterId;
    };

    const std::vector<ParamSetEntry>& GetEntries() const override { return entries_; }
    std::vector<ParamSetEntry>& GetEntries() override { return entries_; }
    void Clear() override { entries_.clear(); }

    void Build(DSPSetBase& dspSet, const void* data, size_t length);
    // No rows for a malformed table or one of another width.
    static std::vector<Row> ParseTable(DSPSetBase& dspSet, const void* data, size_t length);
    void Resolve(DSPSetBase& dspSet, const std::vector<Row>& rows);
    // Every session-saved parameter as a three-column table, CR LF line ends.
    static void ListSavedParams(std::vector<uint8_t>& out, const DSPSetBase& dspSet);

private:
    std::vector<ParamSetEntry> entries_;
};

} // namespace DSP
