#pragma once

#include "kvbase/util/text/String.h"

namespace Velmar {

// The folder for clips' temporary files: "Velmar-<uid>" inside tempFolder (the system
// temporary folder when empty), created 0700 when missing. An existing entry is used only
// when it is a real folder (not a link) owned by this user and closed to others, so that no
// one else can place or swap files there. Null on failure, with errno in error.
// Any thread; not real-time safe.
String PrivateTempFolder(const String& tempFolder, int* error);

} // namespace Velmar
