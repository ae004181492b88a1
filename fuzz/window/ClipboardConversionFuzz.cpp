// Clipboard data from other programs: a bitmap file or UTF-8 text of any bytes converts without
// harm, within the size bound, and what converts comes back the same way.
#include "platform/window/ClipboardConversion.h"

#include "support/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace Convert = Platform::Window::ClipboardConversion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        if (const auto dib = Convert::DibFromBmp(bytes)) {
            FUZZ_CHECK(dib->size() <= Convert::kMaximumBytes);
            const auto file = Convert::BmpFromDib(*dib);
            FUZZ_CHECK(file.has_value());
            FUZZ_CHECK(Convert::DibFromBmp(*file) == dib);
        }
        break;
    case 1:
        if (const auto file = Convert::BmpFromDib(bytes)) {
            const auto dib = Convert::DibFromBmp(*file);
            FUZZ_CHECK(dib.has_value());
            FUZZ_CHECK(dib->size() <= bytes.size());
            FUZZ_CHECK(std::equal(dib->begin(), dib->end(), bytes.begin()));
        }
        break;
    default: {
        const auto text = Convert::TextFromUtf8(bytes);
        FUZZ_CHECK(!text.empty() && text.back() == 0);
        FUZZ_CHECK(Convert::TextFromUtf8(text) == text); // clean UTF-8 stays as it is
        const auto unicode = Convert::UnicodeTextFromUtf8(bytes);
        FUZZ_CHECK(unicode.size() % 2 == 0 && unicode.size() >= 2);
        FUZZ_CHECK(Convert::Utf8FromUnicodeText(unicode) == Convert::Utf8FromText(bytes));
        break;
    }
    }
    return 0;
}
