#pragma once

#include "updater/UpdateEntry.h"

#include "kvbase/util/text/String.h"

#include <memory>
#include <string>
#include <vector>

namespace Updater {

struct InstalledProduct {
    String name;
    String version; // "CurrentVersion", empty when missing
};

// What a versions list gives against the installed products.
struct VersionsComparison {
    // One entry per line that names an installed product with a newer version, in list order.
    std::vector<std::shared_ptr<UpdateEntry>> updates;
    // The line and version errors, in the order they arose.
    std::vector<String> errors;
    // Whether any line had the three fields of a version line: a page without one (a portal's
    // sign-in page, say) is no versions list.
    bool anyVersionLine = false;
};

// Lines end at LF (a CR before it stays in the line), fields at "|": name, version, download
// address, a ","-separated list, a text. Names match byte for byte; versions compare as numbers.
VersionsComparison CompareVersions(const std::string& body, const std::vector<InstalledProduct>& installed);

// A link the updater opens: an absolute http or https address of at most 2048 bytes without
// blanks or control characters.
bool IsOpenableLink(const String& address);

} // namespace Updater
