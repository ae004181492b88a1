#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <istream>
#include <vector>

namespace Controller {

// One used row of a routing table file.
struct RoutingRow {
    String sourceModule;
    String source;
    String targetModule;
    String targetInput;
    uint32_t slot = 0;
    String expected; // the source name expected in the slot
};

// The rows after the first line holding "Source": lines of exactly seven tab-separated fields
// whose slot field starts with a digit of at most 2. Other lines are skipped.
std::vector<RoutingRow> ReadRoutingTable(std::istream& in);

} // namespace Controller
