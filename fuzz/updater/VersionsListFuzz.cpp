// The versions list from the update server: any bytes. Entries come only from lines of three
// or more fields naming an installed product, and carry no line ends in their address.
#include "updater/VersionsList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Recounts the body line by line, apart from the parser, and holds the parser's answer against
// that count. An abort is what the fuzzer reports as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::vector<Updater::InstalledProduct> installed {
        {String("Vesk2"), String("1.0")}, {String("A"), String("")}, {String("B"), String("2e3")}};
    const Updater::VersionsComparison result = Updater::CompareVersions(body, installed);

    size_t versionLines = 0, matches = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = body.find('\n', start);
        const std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Two bars make three fields, so "A|1|u" counts and "A|1" does not.
        const size_t bars = size_t(std::count(line.begin(), line.end(), '|'));
        if (bars >= 2) {
            ++versionLines;
            const std::string name = line.substr(0, line.find('|'));
            // The name must match whole. For "A|1|u", "A|2|u" and "C|3|u" on three lines,
            // versionLines is 3 and matches is 2.
            for (const auto& product : installed)
                matches += name == product.name.CStr() ? 1 : 0;
        }
        // The last line needs no line end; an empty body still passes once as one empty line.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The flag must agree exactly, while matches is only an upper bound on the updates.
    if (result.anyVersionLine != (versionLines > 0) || result.updates.size() > matches)
        std::abort();
    for (const auto& entry : result.updates) {
        bool known = false;
        for (const auto& product : installed)
            known = known || entry->productName == product.name;
        const char* url = entry->downloadUrl.CStr();
        if (!known || std::strchr(url, '\n') != nullptr || std::strchr(url, '\r') != nullptr)
            std::abort();
    }
    // The answer is ignored: this call only has to survive arbitrary bytes.
    Updater::IsOpenableLink(String(body.c_str(), unsigned(body.size())));
    return 0;
}
