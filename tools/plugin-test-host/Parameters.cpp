/*
 * Reads an instance's element parameters into a list and turns a typed setting into an index and a
 * value in that parameter's range. The list keeps the order of the records, because a resolved
 * index is simply the matched entry's position in it. Resolving splits the setting, finds the
 * name, then tries the value as a fraction, a choice and a number in turn. A failure returns false
 * with a message that helps the user correct the setting.
 */
#include "Parameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <sstream>

namespace PluginHost {

namespace {

constexpr size_t kNameOffset = 256, kNameBytes = 1024, kChoicesOffset = 2304, kChoicesBytes = 2048;
// Names offered for an unknown one.
constexpr size_t kSuggestions = 5;

std::string Text(const uint8_t* record, size_t offset, size_t size)
{
    // The length is bounded because a field filled to its last byte has no terminator.
    const char* begin = reinterpret_cast<const char*>(record + offset);
    return std::string(begin, strnlen(begin, size));
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Levenshtein distance kept in one row: before row i is worked out, row[j] holds the cost of
// turning the first i - 1 characters of a into the first j of b. "gain" against "main" gives 1.
size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), size_t(0));
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t replaced = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            // Saves the old row[j] before it is overwritten, since the next column needs it as its
            // diagonal.
            diagonal = row[j];
            row[j] = std::min({replaced, row[j] + 1, row[j - 1] + 1});
        }
    }
    return row[b.size()];
}

// The record whose name is the text, exactly or else alone without regard to case.
const ParameterInfo* FindByName(const std::vector<ParameterInfo>& parameters, const std::string& name)
{
    for (const ParameterInfo& p : parameters)
        if (p.name == name)
            return &p;
    const ParameterInfo* found = nullptr;
    const std::string lower = Lower(name);
    for (const ParameterInfo& p : parameters)
        if (Lower(p.name) == lower) {
            // A second match makes the name ambiguous, so neither is taken. The caller then
            // reports it as unknown, and both spellings head the suggestions with distance 0.
            if (found != nullptr)
                return nullptr;
            found = &p;
        }
    return found;
}

std::string CloseNames(const std::vector<ParameterInfo>& parameters, const std::string& name)
{
    const std::string lower = Lower(name);
    std::vector<std::pair<size_t, size_t>> ranked; // distance, position
    for (size_t i = 0; i < parameters.size(); ++i)
        ranked.emplace_back(EditDistance(lower, Lower(parameters[i].name)), i);
    const size_t shown = std::min(kSuggestions, ranked.size());
    // Pairs compare by distance first and position second, so equally close names stay in list
    // order.
    std::partial_sort(ranked.begin(), ranked.begin() + std::ptrdiff_t(shown), ranked.end());
    std::string list;
    for (size_t i = 0; i < shown; ++i)
        list += (i == 0 ? "" : ", ") + parameters[ranked[i].second].name;
    return list;
}

bool ParseFloat(const std::string& text, double& value)
{
    // strtod would skip leading white space, so it is refused here. Trailing text, "nan" and an
    // overflow such as "1e999" fail in the return below.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(value);
}

std::string Show(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

bool ReadElementParameters(PluginCoreCallbackFn entry, void* instance, std::vector<ParameterInfo>& parameters)
{
    uint32_t count = 0;
    if (entry(kPluginMagic, kOpcodeElementParameterCount, 1, instance, &count) != kPluginOk)
        return false;
    // Room for at least one record keeps the buffer pointer real when the count is 0.
    std::vector<uint8_t> records(size_t(kElementParameterInfoBytes) * std::max<uint32_t>(count, 1));
    KvParameterInfoRequest request {count, 0, records.data()};
    if (entry(kPluginMagic, kOpcodeElementParameterInfo, 1, instance, &request) != kPluginOk)
        return false;
    parameters.assign(count, {});
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = records.data() + size_t(i) * kElementParameterInfoBytes;
        ParameterInfo& p = parameters[i];
        p.name = Text(record, kNameOffset, kNameBytes);
        // Copied bytewise because a record is raw bytes, with no promise of alignment for a typed
        // read.
        std::memcpy(&p.kind, record + kParameterInfoKindOffset, 4);
        std::memcpy(&p.minimum, record + kElementParameterInfoRangeOffset, 4);
        std::memcpy(&p.maximum, record + kElementParameterInfoRangeOffset + 4, 4);
        std::istringstream choices(Text(record, kChoicesOffset, kChoicesBytes));
        // An empty field yields no choices, while an empty name between two tabs is kept, so later
        // choices hold their positions.
        for (std::string choice; std::getline(choices, choice, '\t');)
            p.choices.push_back(choice);
    }
    return true;
}

bool ResolveParameter(const std::vector<ParameterInfo>& parameters, const std::string& setting,
                      ParameterValue& resolved, std::string& error)
{
    // The first equals sign splits the setting, so a value may contain more of them but a name
    // cannot.
    const size_t equals = setting.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "param: give NAME=VALUE, not \"" + setting + "\"";
        return false;
    }
    const std::string name = setting.substr(0, equals), text = setting.substr(equals + 1);
    const ParameterInfo* p = FindByName(parameters, name);
    if (p == nullptr) {
        error = "param: unknown parameter \"" + name + "\"";
        if (!parameters.empty())
            error += "; did you mean: " + CloseNames(parameters, name);
        return false;
    }
    resolved.index = static_cast<uint32_t>(p - parameters.data());
    const std::string range = Show(p->minimum) + " to " + Show(p->maximum);
    double value = 0.0;
    // A choice that merely ends in "n" falls through: for "On" the remaining "O" is no number, so
    // the choices are searched next.
    if (!text.empty() && text.back() == 'n' && ParseFloat(text.substr(0, text.size() - 1), value)) {
        if (value < 0.0 || value > 1.0) {
            error = "param: " + p->name + ": a normalised value is 0n to 1n, not \"" + text + "\"";
            return false;
        }
        // With a range of -60 to 12, "0.5n" gives -60 + 0.5 * 72 = -24.
        value = double(p->minimum) + value * (double(p->maximum) - double(p->minimum));
    } else if (const auto choice = std::find(p->choices.begin(), p->choices.end(), text); choice != p->choices.end()) {
        // Choices count up from the minimum in steps of one, so the third choice of a range
        // starting at 0 is 2. A choice whose name is itself a number wins over that number.
        value = double(p->minimum) + double(choice - p->choices.begin());
    } else if (!ParseFloat(text, value)) {
        error = "param: " + p->name + ": \"" + text + "\" is no value";
        if (!p->choices.empty()) {
            error += "; its values:";
            for (const std::string& c : p->choices)
                error += " \"" + c + "\"";
        }
        return false;
    } else if (value < p->minimum || value > p->maximum) {
        error = "param: " + p->name + ": " + text + " is outside " + range;
        return false;
    }
    // The entry point rounds enumerated values and reads bools from 0.5 up.
    resolved.value = p->kind == 0 ? float(value) : float(std::round(value));
    return true;
}

} // namespace PluginHost
