#pragma once

#include "kvbase/util/Clipboard.h"
#include "kvbase/util/text/String.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// How knobs, scrub texts and slider groups copy and paste a parameter value: a private format
// of each control kind (the float's 4 bytes, little-endian) and beside it the value as text
// with 5 decimals, so a value goes exactly into a control of the same kind and as text into any
// other control or program. UI thread only, but the byte readers, which any thread may call.
namespace UI::ValueClipboard {

inline constexpr const char* kKnobFormat = "Tolvane_Audio_KnobValue";
inline constexpr const char* kScrubTextFormat = "Tolvane_Audio_ScrubTextValue";
inline constexpr const char* kSliderFormat = "Tolvane_Audio_SliderValue";

// A private entry is read only up to this many bytes, the text up to this many with its
// terminator.
inline constexpr std::size_t kMaximumDataSize = 10000;
inline constexpr std::size_t kMaximumTextSize = 1000;

// The format's id (the same for every control of a kind); 0 when it cannot be registered.
// Registered with its kind's tag: "KvAK" knobs, "KvAT" scrub texts, "KvAS" slider groups.
unsigned RegisterFormat(const char* name);
uint32_t FormatTag(std::string_view name);

std::array<uint8_t, 4> EncodeValue(float value);
// "%1" with 5 decimals in the user's locale.
String FormatValueText(float value);

// The value of a private entry: its first 4 bytes; none for fewer than 4 or more than
// kMaximumDataSize bytes, or a value that is not finite.
std::optional<float> DecodeValue(std::span<const uint8_t> bytes);
// A number alone, white space around it ignored, a comma, a point or the locale's separator as
// the decimal point; none for anything else, and for values that are not finite.
std::optional<float> ParseValueText(std::string_view text);

// Replaces the clipboard with both forms of the value; false when the clipboard is busy.
bool Copy(Util::Clipboard::OwnerWindow owner, unsigned format, float value);
// The private form when the clipboard has the format (nothing when that entry is unusable),
// else the text form; none when nothing usable is there.
std::optional<float> Paste(Util::Clipboard::OwnerWindow owner, unsigned format);

} // namespace UI::ValueClipboard
