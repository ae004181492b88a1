#pragma once

#include <cstdint>
#include <span>
#include <string>

// The system's clipboard as a window system offers it: byte buffers under numbered formats, the
// private ones registered by name. The base's clipboard uses it while one is installed and its
// own in-process stand-in otherwise. UI thread only.
namespace Platform::Clipboard {

// The host window that owns the clipboard while a call has it open; opaque here.
using OwnerWindow = void*;

class SystemClipboard {
public:
    virtual ~SystemClipboard() = default;
    // The id of the named private format, the name already folded to lower case (UTF-8): the
    // same id for the same name; 0 when it cannot be registered.
    virtual unsigned RegisterFormat(const std::string& foldedName) = 0;
    // Needs no open clipboard.
    virtual bool IsFormatAvailable(unsigned format) = 0;
    // False when the clipboard cannot be opened (someone else holds it).
    virtual bool Open(OwnerWindow owner) = 0;
    virtual void Close() = 0;
    // Removes every format; the clipboard must be open.
    virtual bool Empty() = 0;
    // The data of a format while the clipboard is open, valid until it is closed; empty when the
    // format is absent.
    virtual std::span<const std::uint8_t> GetData(unsigned format) = 0;
    // Puts a copy of the bytes under the format while the clipboard is open; false when memory
    // for them cannot be had.
    virtual bool SetData(unsigned format, std::span<const std::uint8_t> bytes) = 0;
    // Before the program quits: hands what it put on the clipboard to a keeper that outlives it,
    // when the system has one. True when the keeper took it.
    virtual bool HandOver() { return false; }
};

// Installs the system's clipboard (not owned; it must outlive its use); null removes it.
void Install(SystemClipboard* clipboard);
// The installed clipboard, or null.
SystemClipboard* Installed();

} // namespace Platform::Clipboard
