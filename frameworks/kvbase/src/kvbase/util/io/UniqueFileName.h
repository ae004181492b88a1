#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>

namespace Util::Path {

// Finds a free path in the wanted path's folder with its base name and extension, adding " 2",
// " 3", ... or, with randomSuffix, a random hexadecimal suffix to every candidate. The name is
// claimed by creating an empty file there with exclusive creation, so two searches never hand out
// the same name; the caller then writes that file. With reclaim, a candidate taken by a file that
// an earlier search of this process created is deleted and claimed again; files made by anyone
// else are never deleted. Tries at least once and at most maxAttempts times; null when no name
// was claimed. Never throws. Any thread; not real-time safe.
String MakeUniquePath(const String& wantedPath, bool reclaim, uint32_t maxAttempts, bool randomSuffix);

} // namespace Util::Path
