#pragma once

#include <optional>
#include <string>

namespace Platform::Os {

// What the about box and diagnostics say about the running system.
struct SystemFacts {
    std::string kernelName; // "Linux"
    int kernelMajor = 0;    // leading numbers of the kernel release, 0 when absent
    int kernelMinor = 0;
    std::string machine; // hardware name the kernel reports ("x86_64", "aarch64", ...)
};

// Any thread; not real-time safe. Nothing when the kernel cannot be asked.
std::optional<SystemFacts> QuerySystemFacts();

} // namespace Platform::Os
