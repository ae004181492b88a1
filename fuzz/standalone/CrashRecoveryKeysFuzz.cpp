// The crash recovery keys file: whatever its bytes, every key taken lies below the product's own
// settings and both fields are single-line and tab-free, as written.
#include "standalone/crash/CrashRecoveryKeys.h"

#include "support/FuzzCheck.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string root = CrashRecoveryKeys::kKeyRoot;
    for (const auto& [key, name] : CrashRecoveryKeys::Parse(text)) {
        FUZZ_CHECK(key.size() > root.size() && key.compare(0, root.size(), root) == 0);
        FUZZ_CHECK(!name.empty());
        for (const std::string* field : {&key, &name})
            FUZZ_CHECK(field->find('\n') == std::string::npos && field->find('\t') == std::string::npos);
        FUZZ_CHECK(text.find(key + "\t" + name) != std::string::npos);
    }
    return 0;
}
