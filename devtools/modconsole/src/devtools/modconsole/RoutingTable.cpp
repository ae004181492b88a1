/*
 * Turns tab-separated text from a stream into rows, passing over everything up to and including
 * the header line and dropping lines that fail the field checks.
 */
#include "devtools/modconsole/RoutingTable.h"

#include <string>

namespace Controller {

std::vector<RoutingRow> ReadRoutingTable(std::istream& in)
{
    std::vector<RoutingRow> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        // getline leaves the '\r' of a CRLF ending in place, and it would become part of the last
        // field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (header) {
            header = line.find("Source") == std::string::npos;
            continue;
        }
        std::vector<String> fields;
        String(line.c_str()).Split('\t', fields);
        if (fields.size() != 7 || fields[4].IsEmpty())
            continue;
        const char slot = fields[4].CStr()[0];
        if (slot < '0' || slot > '2')
            continue;
        rows.push_back({fields[0], fields[1], fields[2], fields[3], uint32_t(slot - '0'), fields[6]});
    }
    return rows;
}

} // namespace Controller
