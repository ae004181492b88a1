// The crash server's reply: whatever its bytes, an id read from it is 1 to 128 printable ASCII
// characters that stand in the reply after "CrashID=".
#include "crashreporter/CrashReply.h"

#include "support/FuzzCheck.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> reply(data, data + size);
    const String id = Crash::ReadCrashId(reply);
    if (id.IsNull())
        return 0;
    FUZZ_CHECK(id.Length() >= 1 && id.Length() <= Crash::kMaxCrashIdBytes);
    for (unsigned i = 0; i < id.Length(); ++i)
        FUZZ_CHECK(id.CStr()[i] >= 0x20 && id.CStr()[i] <= 0x7E);
    const std::string text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(text.find("CrashID=" + std::string(id.CStr())) != std::string::npos);
    return 0;
}
