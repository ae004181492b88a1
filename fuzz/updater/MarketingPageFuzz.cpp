// The marketing page from the web site: any bytes. A link it offers is always one the updater
// may open: an absolute web address of at most 2048 bytes without blanks or control characters.
#include "updater/MarketingPage.h"
#include "updater/VersionsList.h"

#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string page(reinterpret_cast<const char*>(data), size);
    const Updater::MarketingPage scanned = Updater::ScanMarketingPage(page);
    if (!scanned.error.IsEmpty() && (!scanned.link.IsEmpty() || !scanned.imageUrl.IsEmpty()))
        std::abort();
    if (!scanned.link.IsEmpty()) {
        const char* link = scanned.link.CStr();
        if (!Updater::IsOpenableLink(scanned.link) || scanned.link.Length() > 2048 ||
            (strncasecmp(link, "http://", 7) != 0 && strncasecmp(link, "https://", 8) != 0))
            std::abort();
        for (const char* c = link; *c != 0; ++c)
            if (static_cast<unsigned char>(*c) <= 0x20 || *c == 0x7F)
                std::abort();
    }
    return 0;
}
