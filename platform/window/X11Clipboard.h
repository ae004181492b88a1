#pragma once

#include "platform/clipboard/SystemClipboard.h"

#include <map>
#include <string>
#include <vector>

// Xlib's types, without its macros in every includer.
struct _XDisplay;
union _XEvent;

namespace Platform::Window {

// The clipboard as the X CLIPBOARD selection: our formats under their names, 8-bit and UTF-16
// text as UTF8_STRING, bitmaps as image/bmp. What we put there is served from memory while we
// own the selection; what others own is fetched when asked for, a format at most 16 MiB, large
// ones in bounded incremental steps, each wait bounded too. UI thread, on the window system's
// connection (whose event loop hands selection events to HandleEvent).
class X11Clipboard final : public Platform::Clipboard::SystemClipboard {
public:
    explicit X11Clipboard(_XDisplay* display);
    ~X11Clipboard() override;
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    unsigned RegisterFormat(const std::string& foldedName) override;
    bool IsFormatAvailable(unsigned format) override;
    bool Open(Platform::Clipboard::OwnerWindow owner) override;
    void Close() override;
    bool Empty() override;
    std::span<const std::uint8_t> GetData(unsigned format) override;
    bool SetData(unsigned format, std::span<const std::uint8_t> bytes) override;
    // Asks the clipboard manager (CLIPBOARD_MANAGER) to SAVE_TARGETS, serving its requests
    // meanwhile; a bounded wait.
    bool HandOver() override;

    // True when the event was the clipboard's.
    bool HandleEvent(const _XEvent& event);

private:
    using Bytes = std::vector<std::uint8_t>;
    using Atom = unsigned long;

    Atom TargetOf(unsigned format) const;
    bool OwnsSelection() const;
    // The selection's data under the target from its owner; false when none came in time.
    bool Fetch(Atom target, Bytes& data, Atom& type);
    bool WaitFor(int eventType, Atom property, _XEvent& event);
    bool ReadProperty(Atom property, Bytes& data, Atom& type, bool& incremental);
    std::vector<Atom> FetchTargets();
    void Serve(const _XEvent& requestEvent);
    bool Serialize(Atom target, Bytes& data, Atom& type) const;

    _XDisplay* display_;
    unsigned long window_;
    Atom clipboard_, targets_, utf8_, bmp_, incr_, property_;
    std::map<std::string, unsigned> formats_;
    std::map<unsigned, Atom> privateAtoms_;
    // What we serve while we own the selection.
    std::map<unsigned, Bytes> owned_;
    // What the open clipboard holds: written and not yet published, or fetched from others.
    std::map<unsigned, Bytes> pending_;
    bool open_ = false;
    bool written_ = false;
};

} // namespace Platform::Window
