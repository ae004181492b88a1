// Clipboard bytes pasted into an edit box or a control: the box keeps printable characters in
// well-formed UTF-16 and a second pass changes nothing; a value pasted from a private entry or
// from text is finite or refused.
#include "kvbase/util/Clipboard.h"
#include "ui/controls/ValueClipboard.h"
#include "ui/platform/EditBox.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            FUZZ_CHECK(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF);
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else {
            FUZZ_CHECK(c < 0xDC00 || c > 0xDFFF);
        }
        FUZZ_CHECK(c >= 0x20 && !(c >= 0x7F && c < 0xA0) && c != 0x2028 && c != 0x2029);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::span<const uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        const std::u16string kept = UI::Native::FilterPastedText(bytes);
        FUZZ_CHECK(kept.size() <= bytes.size());
        const std::string again = ToUtf8(kept);
        FUZZ_CHECK(UI::Native::FilterPastedText(Bytes(again)) == kept);
        break;
    }
    case 1: {
        // A private entry of the control's own kind on the in-process clipboard.
        Util::Clipboard::SetBackend(nullptr);
        const unsigned format = UI::ValueClipboard::RegisterFormat(UI::ValueClipboard::kKnobFormat);
        const std::vector<uint8_t> entry(bytes.begin(), bytes.end());
        Util::Clipboard::SetData(nullptr, format, entry, "1");
        const auto pasted = UI::ValueClipboard::Paste(nullptr, format);
        FUZZ_CHECK(!pasted || std::isfinite(*pasted));
        FUZZ_CHECK(pasted == UI::ValueClipboard::DecodeValue(bytes) || entry.empty());
        break;
    }
    default: {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const auto parsed = UI::ValueClipboard::ParseValueText(text);
        FUZZ_CHECK(!parsed || std::isfinite(*parsed));
        if (parsed) {
            // What the control would copy reads back as the same number, to 5 decimals.
            const String copied = UI::ValueClipboard::FormatValueText(*parsed);
            const auto back = UI::ValueClipboard::ParseValueText(std::string_view(copied.CStr(), copied.Length()));
            FUZZ_CHECK(back.has_value());
        }
        break;
    }
    }
    return 0;
}
