#pragma once

namespace Platform::Os {

// The operating system's last error for the calling thread (errno here).
int LastSystemError();

} // namespace Platform::Os
