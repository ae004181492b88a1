// Values typed into knobs and scrub texts, pasted as text or as a control's private clipboard
// entry: any bytes are read without harm, and whatever is read is a finite number.
#include "kvbase/util/Clipboard.h"
#include "ui/controls/ScrubText.h"
#include "ui/controls/ValueClipboard.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const String typed(text.data(), static_cast<unsigned>(size));

    if (const auto value = UI::ParseScrubValueText(typed))
        FUZZ_CHECK(std::isfinite(*value));
    // The knob reads its typed text trimmed and lower-cased.
    if (const auto value = UI::ValueClipboard::ParseValueText(
            std::string_view(typed.Trimmed().ToLower().CStr(), typed.Trimmed().ToLower().Length())))
        FUZZ_CHECK(std::isfinite(*value));
    if (const auto value = UI::ValueClipboard::ParseValueText(text))
        FUZZ_CHECK(std::isfinite(*value));
    if (const auto value = UI::ValueClipboard::DecodeValue(std::span<const uint8_t>(data, size)))
        FUZZ_CHECK(std::isfinite(*value) && size >= 4);

    // The same bytes as what another program left on the clipboard: a private entry of the knob
    // kind, or plain text.
    static const unsigned format = UI::ValueClipboard::RegisterFormat("Tolvane_Audio_KnobValue");
    const std::vector<uint8_t> bytes(data, data + size);
    Util::Clipboard::SetData(nullptr, format, bytes, String());
    if (const auto value = UI::ValueClipboard::Paste(nullptr, format))
        FUZZ_CHECK(std::isfinite(*value));
    Util::Clipboard::SetData(nullptr, {}, {}, typed);
    if (const auto value = UI::ValueClipboard::Paste(nullptr, format))
        FUZZ_CHECK(std::isfinite(*value));
    Util::Clipboard::SetData(nullptr, {}, {}, String());
    return 0;
}
