/*
 * Turns the text of a recovery file into key and name pairs, silently dropping lines that don't
 * fit.
 */
#include "standalone/crash/CrashRecoveryKeys.h"

#include <cstring>

namespace CrashRecoveryKeys {

std::vector<std::pair<std::string, std::string>> Parse(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> keys;
    size_t start = 0;
    // The last line needs no line feed; after it, start is one past the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t tab = line.find('\t');
        // Exactly one tab is required, so blank lines fall out here too.
        if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos)
            continue;
        std::string key = line.substr(0, tab);
        std::string name = line.substr(tab + 1);
        const size_t root = std::strlen(kKeyRoot);
        // The key must be longer than the root itself.
        if (name.empty() || key.size() <= root || key.compare(0, root, kKeyRoot) != 0)
            continue;
        keys.emplace_back(std::move(key), std::move(name));
    }
    return keys;
}

} // namespace CrashRecoveryKeys
