// Targets handed to the desktop opener (hyperlinks, help pages): every text is answered without
// harm. No opener is on PATH, so nothing ever starts and every answer is false.
#include "kvbase/util/DocumentOpener.h"

#include "support/FuzzCheck.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool noOpener = ::setenv("PATH", "/nonexistent-vesk-fuzz", 1) == 0;
    FUZZ_CHECK(noOpener);
    // Addresses, "file://" URLs with escapes and plain paths; a zero byte ends one.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    FUZZ_CHECK(!Util::ShellOpen(String(text.c_str())));
    return 0;
}
