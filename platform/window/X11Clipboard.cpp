/*
 * Puts the toolkit's clipboard on the X11 CLIPBOARD selection, where data stays with the owning
 * client and is transferred on request. Writes between Open and Close gather in pending_; Close
 * moves them to owned_ and claims the selection with a hidden window. From then on HandleEvent,
 * fed with the display's events, answers other clients from owned_. Reading goes the other way:
 * GetData asks the current owner to convert, waits with a time bound and keeps the converted bytes
 * in pending_ for that session. So pending_ is either a write buffer or a read cache, and written_
 * tells which.
 */
#include "platform/window/X11Clipboard.h"

#include "platform/window/ClipboardConversion.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

namespace Platform::Window {

namespace Convert = ClipboardConversion;

namespace {

// How long another client gets to answer each step of a transfer.
constexpr auto kStepBound = std::chrono::seconds(3);

bool IsTextFormat(unsigned format)
{
    return format == Convert::kText || format == Convert::kUnicodeText;
}

} // namespace

// The display is borrowed: nothing here opens or closes it, so it must outlive this object.
X11Clipboard::X11Clipboard(_XDisplay* display) : display_(display)
{
    XSetWindowAttributes attributes {};
    // The pieces of an incremental transfer are announced by PropertyNotify on this window;
    // without the mask WaitFor would time out on them.
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWEventMask, &attributes);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    bmp_ = XInternAtom(display_, "image/bmp", False);
    incr_ = XInternAtom(display_, "INCR", False);
    property_ = XInternAtom(display_, "KV_CLIPBOARD_TRANSFER", False);
    Platform::Clipboard::Install(this);
}

X11Clipboard::~X11Clipboard()
{
    // Uninstalled first, so the installed pointer does not outlast the object.
    Platform::Clipboard::Install(nullptr);
    XDestroyWindow(display_, window_);
}

// The same name gives the same id, an empty name 0. Ids count up from 0xC000, so the third name
// gets 0xC002; they stay unique because entries of formats_ are not removed.
unsigned X11Clipboard::RegisterFormat(const std::string& folded)
{
    if (folded.empty())
        return 0;
    if (const auto found = formats_.find(folded); found != formats_.end())
        return found->second;
    const unsigned id = 0xC000u + static_cast<unsigned>(formats_.size());
    formats_.emplace(folded, id);
    // Other programs of ours name the format the same way.
    privateAtoms_[id] = XInternAtom(display_, folded.c_str(), False);
    return id;
}

// Both text formats share UTF8_STRING, as the bytes are converted on the way in and out. None
// means a format that was not registered, which SetData refuses.
Atom X11Clipboard::TargetOf(unsigned format) const
{
    if (IsTextFormat(format))
        return utf8_;
    if (format == Convert::kDib)
        return bmp_;
    const auto found = privateAtoms_.find(format);
    return found == privateAtoms_.end() ? None : found->second;
}

bool X11Clipboard::OwnsSelection() const
{
    return XGetSelectionOwner(display_, clipboard_) == window_;
}

// With a foreign owner this is a full transfer of its TARGETS list, so an owner that does not
// answer holds the caller for kStepBound.
bool X11Clipboard::IsFormatAvailable(unsigned format)
{
    if (OwnsSelection())
        return owned_.count(format) != 0;
    const Atom target = TargetOf(format);
    if (target == None || XGetSelectionOwner(display_, clipboard_) == None)
        return false;
    const std::vector<Atom> offered = FetchTargets();
    return std::find(offered.begin(), offered.end(), target) != offered.end();
}

// One session at a time: a second Open fails until Close.
bool X11Clipboard::Open(Platform::Clipboard::OwnerWindow)
{
    if (open_)
        return false;
    open_ = true;
    written_ = false;
    pending_.clear();
    return true;
}

void X11Clipboard::Close()
{
    if (open_ && written_) {
        // Published only after a write or Empty; a session that just read leaves the selection
        // alone. Empty followed by Close claims it with nothing to offer, which clears the
        // clipboard for other programs too.
        owned_ = std::move(pending_);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        // XSetSelectionOwner reports no failure, so the server is asked who owns the selection
        // now.
        if (!OwnsSelection())
            owned_.clear();
    }
    // Needed after the move as well, which leaves the map unspecified. It also drops what was
    // fetched, so the next session asks the owner anew.
    pending_.clear();
    open_ = false;
    written_ = false;
}

bool X11Clipboard::Empty()
{
    if (!open_)
        return false;
    pending_.clear();
    written_ = true;
    return true;
}

// The span points into pending_ or owned_, so it must not be used after Close or once that format
// is replaced. Empty means not open, not offered or a failed transfer.
std::span<const std::uint8_t> X11Clipboard::GetData(unsigned format)
{
    if (!open_)
        return {};
    if (written_ || OwnsSelection()) {
        const auto& source = written_ ? pending_ : owned_;
        const auto found = source.find(format);
        return found == source.end() ? std::span<const std::uint8_t> {} : found->second;
    }
    // pending_ is a read cache here; a format already fetched in this session needs no second
    // transfer.
    if (const auto cached = pending_.find(format); cached != pending_.end())
        return cached->second;
    const Atom target = TargetOf(format);
    Bytes raw;
    Atom type = None;
    if (target == None || !Fetch(target, raw, type))
        return {};
    Bytes converted;
    if (format == Convert::kText)
        converted = Convert::TextFromUtf8(raw);
    else if (format == Convert::kUnicodeText)
        converted = Convert::UnicodeTextFromUtf8(raw);
    else if (format == Convert::kDib) {
        auto dib = Convert::DibFromBmp(raw);
        if (!dib)
            return {};
        converted = std::move(*dib);
    } else
        converted = std::move(raw);
    return pending_[format] = std::move(converted);
}

bool X11Clipboard::SetData(unsigned format, std::span<const std::uint8_t> bytes)
{
    if (!open_ || format == 0 || bytes.size() > Convert::kMaximumBytes || TargetOf(format) == None)
        return false;
    // The first write without Empty discards the cache. Otherwise text read from another program
    // and then a written DIB would both be published as ours.
    if (!written_)
        pending_.clear();
    written_ = true;
    pending_[format].assign(bytes.begin(), bytes.end());
    return true;
}

// Takes the next matching event for the helper window, leaving other event types queued for the
// main loop. For SelectionNotify the property is ignored. PropertyNotify events for another
// property, or for a deletion, are consumed and skipped.
bool X11Clipboard::WaitFor(int eventType, Atom property, XEvent& event)
{
    const auto deadline = std::chrono::steady_clock::now() + kStepBound;
    while (true) {
        while (XCheckTypedWindowEvent(display_, window_, eventType, &event)) {
            if (eventType == SelectionNotify ||
                (event.xproperty.atom == property && event.xproperty.state == PropertyNewValue))
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        XFlush(display_);
        pollfd descriptor {ConnectionNumber(display_), POLLIN, 0};
        // A timeout or an interrupted poll just loops, and the time left is worked out again from
        // the fixed deadline. What arrived is read into Xlib's queue for the next check.
        if (poll(&descriptor, 1, static_cast<int>(left.count())) > 0)
            XEventsQueued(display_, QueuedAfterReading);
    }
}

// Reads and deletes the property in one request; in an incremental transfer that deletion tells
// the sender to write the next piece. A missing property also succeeds, with type None and no
// data. The server keeps the property when the value was not read to its end.
bool X11Clipboard::ReadProperty(Atom property, Bytes& data, Atom& type, bool& incremental)
{
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    // One byte past the bound tells a value that is too large.
    const long words = static_cast<long>(Convert::kMaximumBytes / 4 + 1);
    if (XGetWindowProperty(display_, window_, property, 0, words, True, AnyPropertyType, &type, &format, &count, &after,
                           &value) != Success)
        return false;
    incremental = type == incr_;
    // Xlib hands out 32-bit items as longs: three atoms take 24 bytes where a long has 8, though
    // 12 were sent.
    const std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    const std::size_t size = static_cast<std::size_t>(count) * unit;
    const bool fits = after == 0 && size <= Convert::kMaximumBytes;
    // An INCR property holds a size hint rather than content, so it is not copied.
    if (fits && value != nullptr && !incremental)
        data.assign(value, value + size);
    if (value != nullptr)
        XFree(value);
    return fits;
}

// Each wait has its own kStepBound, so a long incremental transfer may take longer in total as
// long as pieces keep coming.
bool X11Clipboard::Fetch(Atom target, Bytes& data, Atom& type)
{
    // Removes leftovers of an earlier transfer that could be taken for this answer.
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
    XEvent event;
    if (!WaitFor(SelectionNotify, None, event) || event.xselection.property == None)
        return false;
    bool incremental = false;
    if (!ReadProperty(property_, data, type, incremental))
        return false;
    if (!incremental)
        return true;
    // Deleting the INCR property asked for the first piece; an empty piece ends the transfer.
    data.clear();
    while (true) {
        if (!WaitFor(PropertyNotify, property_, event))
            return false;
        Bytes piece;
        bool again = false;
        if (!ReadProperty(property_, piece, type, again) || again)
            return false;
        // A change from before the transfer began: the property is gone already.
        if (type == None)
            continue;
        if (piece.empty())
            return true;
        // The bound of a single property applies to the sum of the pieces too.
        if (data.size() + piece.size() > Convert::kMaximumBytes)
            return false;
        data.insert(data.end(), piece.begin(), piece.end());
    }
}

std::vector<Atom> X11Clipboard::FetchTargets()
{
    Bytes raw;
    Atom type = None;
    std::vector<Atom> atoms;
    if (!Fetch(targets_, raw, type) || type != XA_ATOM)
        return atoms;
    // ReadProperty kept the items as longs, hence the division by sizeof(long) and not by 4.
    atoms.resize(raw.size() / sizeof(long));
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        long value = 0;
        std::copy_n(raw.data() + i * sizeof(long), sizeof(long), reinterpret_cast<std::uint8_t*>(&value));
        atoms[i] = static_cast<Atom>(value);
    }
    return atoms;
}

// Answers from owned_, so a session still open does not show its unfinished writes to others.
// False means the target cannot be supplied, and Serve then refuses.
bool X11Clipboard::Serialize(Atom target, Bytes& data, Atom& type) const
{
    type = target;
    if (target == targets_) {
        // Longs, because XChangeProperty expects an array of them for format 32.
        std::vector<long> atoms {static_cast<long>(targets_)};
        for (const auto& [format, bytes] : owned_)
            if (const Atom atom = TargetOf(format); atom != None)
                atoms.push_back(static_cast<long>(atom));
        type = XA_ATOM;
        const auto* raw = reinterpret_cast<const std::uint8_t*>(atoms.data());
        data.assign(raw, raw + atoms.size() * sizeof(long));
        return true;
    }
    if (target == utf8_) {
        // With both text formats present kText is the one sent.
        if (const auto text = owned_.find(Convert::kText); text != owned_.end())
            data = Convert::Utf8FromText(text->second);
        else if (const auto wide = owned_.find(Convert::kUnicodeText); wide != owned_.end())
            data = Convert::Utf8FromUnicodeText(wide->second);
        else
            return false;
        return true;
    }
    if (target == bmp_) {
        const auto dib = owned_.find(Convert::kDib);
        if (dib == owned_.end())
            return false;
        auto file = Convert::BmpFromDib(dib->second);
        if (!file)
            return false;
        data = std::move(*file);
        return true;
    }
    for (const auto& [format, atom] : privateAtoms_) {
        if (atom == target) {
            const auto found = owned_.find(format);
            if (found == owned_.end())
                return false;
            data = found->second;
            return true;
        }
    }
    return false;
}

// A reply goes out in either case, as the requestor waits for one; property None in it means
// refused. The data is written before the notification, so it is there when the requestor looks.
void X11Clipboard::Serve(const XEvent& requestEvent)
{
    const XSelectionRequestEvent& request = requestEvent.xselectionrequest;
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    Bytes data;
    Atom type = None;
    // Older clients may leave the property None; by convention the target's name then serves as
    // the property.
    const Atom property = request.property != None ? request.property : request.target;
    // Larger values would need an incremental transfer, which this side does not send.
    const std::size_t largest = XExtendedMaxRequestSize(display_) > 0
                                    ? static_cast<std::size_t>(XExtendedMaxRequestSize(display_)) * 4 - 1024
                                    : static_cast<std::size_t>(XMaxRequestSize(display_)) * 4 - 1024;
    // Request limits count 4-byte units, and 1024 bytes are kept back for the request itself: a
    // limit of 65535 units allows 262140 - 1024 = 261116 bytes.
    if (request.selection == clipboard_ && Serialize(request.target, data, type) && data.size() <= largest) {
        if (type == XA_ATOM)
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace, data.data(),
                            static_cast<int>(data.size() / sizeof(long)));
        else
            XChangeProperty(display_, request.requestor, property, type, 8, PropModeReplace, data.data(),
                            static_cast<int>(data.size()));
        reply.xselection.property = property;
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
}

namespace {

struct HandOverWait {
    ::Window window;
    Atom manager;
};

// Run by XCheckIfEvent on queued events, so it must not call Xlib itself. Events it rejects stay
// queued for the main loop.
Bool IsHandOverEvent(Display*, XEvent* event, XPointer argument)
{
    const auto* wait = reinterpret_cast<const HandOverWait*>(argument);
    if (event->type == SelectionRequest)
        return event->xselectionrequest.owner == wait->window ? True : False;
    return event->type == SelectionNotify && event->xselection.requestor == wait->window &&
                   event->xselection.selection == wait->manager
               ? True
               : False;
}

} // namespace

// Asks a running clipboard manager to take over the contents, which would otherwise vanish with
// this client. True once the manager has answered; false at once when nothing is owned or no
// manager runs.
bool X11Clipboard::HandOver()
{
    if (owned_.empty() || !OwnsSelection())
        return false;
    const Atom manager = XInternAtom(display_, "CLIPBOARD_MANAGER", False);
    if (XGetSelectionOwner(display_, manager) == None)
        return false;
    XConvertSelection(display_, manager, XInternAtom(display_, "SAVE_TARGETS", False), None, window_, CurrentTime);
    XFlush(display_);
    HandOverWait wait {window_, manager};
    const auto deadline = std::chrono::steady_clock::now() + kStepBound;
    while (true) {
        XEvent event;
        while (XCheckIfEvent(display_, &event, &IsHandOverEvent, reinterpret_cast<XPointer>(&wait))) {
            if (event.type == SelectionNotify)
                return true;
            // The manager fetches the formats through ordinary selection requests before it
            // answers, so they must be served inside this wait.
            Serve(event);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd descriptor {ConnectionNumber(display_), POLLIN, 0};
        if (poll(&descriptor, 1, static_cast<int>(left.count())) > 0)
            XEventsQueued(display_, QueuedAfterReading);
    }
}

// True when the event was the clipboard's and the caller need not handle it further.
bool X11Clipboard::HandleEvent(const XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != window_)
            return false;
        Serve(event);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != window_)
            return false;
        // Another client has taken the selection, so these bytes are no longer asked for.
        owned_.clear();
        return true;
    default:
        // Claims the helper window's remaining events too, such as a PropertyNotify that arrives
        // after a transfer has ended.
        return event.xany.window == window_;
    }
}

} // namespace Platform::Window
