#pragma once

#include "kvbase/util/text/String.h"

#include <vector>

namespace Updater {

// One available update: an installed product and a newer version of it from the versions list.
// Held through shared pointers and shared between the check's list and its readers.
struct UpdateEntry {
    String productName;
    String installedVersion;
    String availableVersion;
    String downloadUrl;
    String text;
    std::vector<String> list;
};

} // namespace Updater
