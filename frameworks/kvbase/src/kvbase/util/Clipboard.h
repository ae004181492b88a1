#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Byte buffers and text on the clipboard under private formats.
// UI thread only; each call opens and closes the clipboard itself.
namespace Util::Clipboard {

// The host window passed to the clipboard as its owner while a call has it
// open; opaque here.
using OwnerWindow = void*;

// The standard 8-bit text format.
constexpr unsigned kTextFormat = 1;

// The clipboard itself. The UI platform layer installs the system's; until it
// does, an in-process clipboard stands in.
class Backend {
public:
    virtual ~Backend() = default;
    // The id of the named private format (the same id for the same name,
    // whatever its case); 0 when it cannot be registered.
    virtual unsigned RegisterFormat(const String& name) = 0;
    // Needs no open clipboard.
    virtual bool IsFormatAvailable(unsigned format) = 0;
    // False when the clipboard cannot be opened (someone else holds it).
    virtual bool Open(OwnerWindow owner) = 0;
    virtual void Close() = 0;
    // Removes every format; the clipboard must be open.
    virtual bool Empty() = 0;
    // The data of a format while the clipboard is open, valid until it is
    // closed; empty when the format is absent.
    virtual std::span<const std::uint8_t> GetData(unsigned format) = 0;
    // Puts a copy of the bytes under the format while the clipboard is open;
    // false when memory for them cannot be had.
    virtual bool SetData(unsigned format, std::span<const std::uint8_t> bytes) = 0;
};

// Installs the clipboard used from now on (not owned; it must outlive its
// use). Null brings back the in-process clipboard.
void SetBackend(Backend* backend);

// A four-character format tag, its first character in the top byte.
constexpr uint32_t FourCharTag(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

// The id of the named private format; 0 on failure.
unsigned RegisterFormat(const String& name);
// The same with the four-character tag some callers name their format by; a
// system that names formats by text, as this one does, has no use for it.
inline unsigned RegisterFormat(const String& name, uint32_t /*tag*/)
{
    return RegisterFormat(name);
}

bool HasFormat(unsigned format);

// Copies the format's data into the vector (resized to it) when there is some
// and it is no larger than maximumSize; otherwise the vector is left alone.
// True when it copied.
bool GetData(OwnerWindow window, unsigned format, std::vector<std::uint8_t>& data, std::size_t maximumSize);

// The clipboard's plain text up to its first 0 byte; null when there is none,
// it is empty or it is larger than maximumSize bytes.
String GetText(OwnerWindow window, std::size_t maximumSize);

// Replaces the clipboard's content: the bytes under the format (when one is
// given and the bytes are not empty), then the text under the standard text
// format (when it is not empty). When the bytes cannot be stored the text is
// not written either. True when everything asked for was stored.
bool SetData(OwnerWindow window, checked_value<unsigned> format, const std::vector<std::uint8_t>& data,
             const String& text);

} // namespace Util::Clipboard
