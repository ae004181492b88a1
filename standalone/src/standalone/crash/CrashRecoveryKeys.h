#pragma once

#include <string>
#include <utility>
#include <vector>

namespace CrashRecoveryKeys {

// The settings a crash asks the next start to switch on: lines of a key path and a value name
// separated by one tab. Only keys below the product's own settings count: the file sits where
// another local program could write it.
std::vector<std::pair<std::string, std::string>> Parse(const std::string& text);

constexpr const char* kKeyRoot = "SOFTWARE/Tolvane/";
// Files this large are deleted unread.
constexpr size_t kMaxFileBytes = 1024 * 1024;

} // namespace CrashRecoveryKeys
