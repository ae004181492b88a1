#pragma once

#include <string>

namespace Platform::Os {

// A lock named across the user's processes: a file of that name in $XDG_RUNTIME_DIR (0600, never
// followed through a symbolic link) held with flock() until the process ends. Any thread.
enum class NamedLockResult { Held, HeldElsewhere, Failed };

// Shared: any number of processes hold it together; exclusive: only one, and HeldElsewhere when
// another process has it. The descriptor is kept for the rest of the process on Held.
NamedLockResult AcquireNamedLock(const std::string& name, bool exclusive);

} // namespace Platform::Os
