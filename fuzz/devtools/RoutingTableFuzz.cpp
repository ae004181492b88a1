// Routing table files: any bytes read without harm, and every row taken has a slot of 0-2.
#include "devtools/modconsole/RoutingTable.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (const Controller::RoutingRow& row : Controller::ReadRoutingTable(in))
        FUZZ_CHECK(row.slot <= 2);
    return 0;
}
