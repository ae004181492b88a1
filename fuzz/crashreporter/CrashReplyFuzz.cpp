// The crash server's reply: whatever its bytes, an id read from it is the rest of a line that
// stands in the reply after "CrashID=", within the text before the first zero byte.
#include "crashreporter/CrashReply.h"

#include "support/FuzzCheck.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> reply(data, data + size);
    const String id = Crash::ReadCrashId(reply);
    if (id.IsNull())
        return 0;
    FUZZ_CHECK(std::strchr(id.CStr(), '\n') == nullptr);
    FUZZ_CHECK(id.Length() < size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(text.find("CrashID=" + std::string(id.CStr(), id.Length())) != std::string::npos);
    return 0;
}
