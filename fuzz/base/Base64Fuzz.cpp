// Base64: any text decodes without harm, and bytes survive a round trip exactly.
#include "kvbase/util/text/Base64.h"

#include "support/FuzzCheck.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const String encoded = Util::Base64Encode(bytes);
    FUZZ_CHECK(encoded.Length() == 4 * ((size + 2) / 3));
    std::vector<uint8_t> decoded;
    Util::Base64Decode(encoded, decoded);
    FUZZ_CHECK(decoded == bytes);

    // The same bytes read as text: whatever survives decoding encodes and decodes unchanged.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> fromText;
    Util::Base64Decode(String(text.c_str()), fromText);
    std::vector<uint8_t> again;
    Util::Base64Decode(Util::Base64Encode(fromText), again);
    FUZZ_CHECK(again == fromText);
    return 0;
}
