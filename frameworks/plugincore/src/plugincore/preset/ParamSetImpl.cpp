/*
 * Turns a tab-separated table into the ordered entries that the host addresses by position. Build
 * parses the table into rows and then resolves each row against the element set, so parsing
 * settles the order and resolving settles which rows survive. The seven-column form also writes
 * into the DSP set while it is parsed: persistence modes go to the parameters and categories to
 * the preset metadata. ListSavedParams goes the other way and prints the session-saved parameters
 * in the three-column form.
 */
#include "plugincore/preset/ParamSetImpl.h"

#include "plugincore/preset/PresetDSPSetInterface.h"
#include "plugincore/preset/PresetMetadataBase.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementParamAttributes.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/TabDelimitedValues.h"

#include <map>
#include <memory>
#include <variant>

namespace DSP {

namespace {

const char* const kExtraBytesKind = "ExtraBytes";

// The table is the one writer of a registered parameter's persistence mode; the
// record lives in the parameter, not in a shared default (the handle is bound).
void SetPersistence(const ElementParamVariant& handle, int32_t persistence)
{
    std::visit(
        [&](const auto& param) {
            if (param.GetImpl())
                const_cast<ElementParamAttributes&>(param.GetInfo()).persistence = persistence;
        },
        handle);
}

// Null when the set has no preset interface; the parser then skips the category writes and still
// reads the rest of the table.
Preset::PresetMetadataBase* MetadataOf(DSPSetBase& dspSet)
{
    Preset::PresetDSPSetInterface* presets = dspSet.GetPresetInterface();
    return presets ? presets->GetMetadata() : nullptr;
}

// An empty cell becomes an unset value, so the metadata is told there is no category rather than
// one with an empty name.
checked_value<String> CategoryOf(const String& text)
{
    return text.IsEmpty() ? checked_value<String>() : checked_value<String>(text);
}

std::vector<ParamSetImpl::Row> ParseSevenColumns(DSPSetBase& dspSet, const Util::TabDelimitedValues& table)
{
    Preset::PresetMetadataBase* metadata = MetadataOf(dspSet);
    // Keyed by host index so that rows come out in index order whatever their order in the table.
    // Indices 5, 2 and 9 give the order 2, 5, 9 at positions 0, 1 and 2: gaps are closed, and a
    // repeated index keeps the last row.
    std::map<unsigned, ParamSetImpl::Row> byHostIndex;
    for (uint32_t r = 0; r < table.GetRecordCount(); ++r) {
        const auto record = table.Record(r);
        const String& elementName = record[0];
        const String& parameterId = record[1];
        const String& kind = record[2];
        const String& hostIndex = record[4];
        const String& displayName = record[5];
        const String& category = record[6];
        if (kind != kExtraBytesKind && !displayName.IsEmpty() && !hostIndex.IsEmpty()) {
            const checked_value<unsigned> index = hostIndex.ToUnsigned();
            if (!index)
                continue;
            byHostIndex[*index] = ParamSetImpl::Row {displayName, elementName, parameterId};
        }
        // The host row was stored above without this check, because Resolve later drops names the
        // set does not hold.
        const std::shared_ptr<Element> element = dspSet.GetElement(elementName);
        if (!element)
            continue;
        // An extra bytes record describes the element as a whole, so it sets the element's
        // category and no parameter is looked up.
        if (kind == kExtraBytesKind) {
            if (metadata)
                metadata->SetElementCategory(elementName, CategoryOf(category));
            continue;
        }
        const ElementParamMap& params = element->GetParamMap();
        const auto param = params.find(parameterId);
        if (param == params.end())
            continue;
        // A persistence cell that does not parse counts as 0.
        SetPersistence(param->second, static_cast<int32_t>(record[3].ToUnsigned().ValueOr(0)));
        if (metadata)
            metadata->SetParamCategory(elementName, parameterId, CategoryOf(category));
    }
    std::vector<ParamSetImpl::Row> rows;
    rows.reserve(byHostIndex.size());
    for (auto& [index, row] : byHostIndex)
        rows.push_back(std::move(row));
    return rows;
}

} // namespace

void ParamSetImpl::Build(DSPSetBase& dspSet, const void* data, size_t length)
{
    const std::vector<Row> rows = ParseTable(dspSet, data, length);
    // Resolve appends, so the old entries must go first; a table that yields no rows therefore
    // leaves the list empty.
    Clear();
    Resolve(dspSet, rows);
}

std::vector<ParamSetImpl::Row> ParamSetImpl::ParseTable(DSPSetBase& dspSet, const void* data, size_t length)
{
    std::unique_ptr<Util::TabDelimitedValues> table;
    try {
        table = std::make_unique<Util::TabDelimitedValues>(data, length);
    } catch (const Util::Exception::TabDelimitedValuesParse&) {
        return {};
    }
    if (table->GetFieldsPerRecord() == 7)
        return ParseSevenColumns(dspSet, *table);
    std::vector<Row> rows;
    if (table->GetFieldsPerRecord() != 3)
        return rows;
    rows.reserve(table->GetRecordCount());
    for (uint32_t r = 0; r < table->GetRecordCount(); ++r) {
        const auto record = table->Record(r);
        rows.push_back(Row {record[0], record[1], record[2]});
    }
    return rows;
}

void ParamSetImpl::Resolve(DSPSetBase& dspSet, const std::vector<Row>& rows)
{
    // A row that names no parameter of the set leaves no entry: the rows after it move up.
    for (const Row& row : rows) {
        if (row.displayName.IsEmpty() || (row.elementName.IsEmpty() && row.parameterId.IsEmpty()))
            continue;
        const std::shared_ptr<Element> element = dspSet.GetElement(row.elementName);
        if (!element)
            continue;
        const ElementParamMap& params = element->GetParamMap();
        const auto param = params.find(row.parameterId);
        if (param == params.end())
            continue;
        entries_.push_back(ParamSetEntry {row.displayName, param->second, 0, 0, row.elementName});
    }
}

void ParamSetImpl::ListSavedParams(std::vector<uint8_t>& out, const DSPSetBase& dspSet)
{
    const auto append = [&out](const String& text) { out.insert(out.end(), text.CStr(), text.CStr() + text.Length()); };
    for (const auto& [elementName, element] : dspSet.GetElements()) {
        if (!element)
            continue;
        for (const auto& [id, handle] : static_cast<const Element&>(*element).GetParamMap()) {
            const int32_t persistence = std::visit([](const auto& p) { return p.GetInfo().persistence; }, handle);
            if (persistence != ElementParamAttributes::kSavedInState)
                continue;
            // The parameter Gain of element Filter gives the line Filter: Gain, tab, Filter, tab,
            // Gain, which ParseTable reads back as display name, element and id.
            append(elementName + ": " + id + "\t" + elementName + "\t" + id + "\r\n");
        }
    }
}

} // namespace DSP
