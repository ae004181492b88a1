/*
 * Turns the client messages of an incoming drag into calls on the target registered for the window
 * under it. The enter message only records the source and which of the two types it offers; the
 * first position fetches the data and calls ExternalDragEnter, later ones call ExternalDragOver,
 * and a leave or drop clears the state. Positions, leaves and drops count only from the recorded
 * source to the recorded window.
 */
#include "platform/window/X11DropTarget.h"

#include "platform/window/UriList.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace Platform::Window {

namespace {

constexpr long kVersion = 5;
// Holds for one Fetch: a first position that asks for both types can block for up to 4 seconds.
constexpr auto kWaitBound = std::chrono::seconds(2);

} // namespace

X11DropTarget::X11DropTarget(Display* display) : display_(display)
{
    const auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
    aware_ = atom("XdndAware");
    enter_ = atom("XdndEnter");
    position_ = atom("XdndPosition");
    status_ = atom("XdndStatus");
    leave_ = atom("XdndLeave");
    drop_ = atom("XdndDrop");
    finished_ = atom("XdndFinished");
    selection_ = atom("XdndSelection");
    copy_ = atom("XdndActionCopy");
    typeList_ = atom("XdndTypeList");
    uriList_ = atom("text/uri-list");
    utf8_ = atom("UTF8_STRING");
    property_ = atom("VESK_XDND_DATA");
}

void X11DropTarget::SetTarget(unsigned long xid, ExternalDropTarget* target)
{
    if (xid == 0)
        return;
    if (target == nullptr) {
        // A window that never had a target, such as an adopted one of another client, keeps its
        // own XdndAware property.
        if (targets_.erase(xid) != 0)
            XDeleteProperty(display_, xid, aware_);
        // With over_ at 0 the rest of this drag is ignored, even if the window gets a new target
        // meanwhile.
        if (over_ == xid) {
            over_ = 0;
            entered_ = false;
        }
        return;
    }
    targets_[xid] = target;
    // Xlib takes format 32 data as longs, also where a long has 64 bits, so this must not be an
    // int.
    const long version = kVersion;
    XChangeProperty(display_, xid, aware_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XFlush(display_);
}

bool X11DropTarget::Fetch(unsigned long xid, Atom target, unsigned long time, std::string& data)
{
    XDeleteProperty(display_, xid, property_);
    XConvertSelection(display_, selection_, target, property_, xid, time);
    XEvent event;
    const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
    for (;;) {
        // Takes this window's SelectionNotify and leaves other events queued. Looking before the
        // deadline test lets an answer that ended the last poll still count.
        if (XCheckTypedWindowEvent(display_, xid, SelectionNotify, &event))
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        XFlush(display_);
        pollfd descriptor {ConnectionNumber(display_), POLLIN, 0};
        if (poll(&descriptor, 1, static_cast<int>(left.count())) > 0)
            XEventsQueued(display_, QueuedAfterReading);
    }
    if (event.xselection.property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    // One word past the bound tells a value that is too large.
    const long words = static_cast<long>(kMaximumDropDataBytes / 4 + 1);
    if (XGetWindowProperty(display_, xid, property_, 0, words, True, AnyPropertyType, &type, &format, &count, &after,
                           &value) != Success)
        return false;
    // With a bound of 16 MiB the read asks for 16777220 bytes: a value of 16777217 comes whole and
    // fails on count, one longer than the read leaves after above 0. The announcement of an
    // incremental transfer has format 32 and fails too.
    const bool fits = format == 8 && after == 0 && count <= kMaximumDropDataBytes && value != nullptr;
    if (fits)
        data.assign(reinterpret_cast<const char*>(value), count);
    if (value != nullptr)
        XFree(value);
    return fits;
}

// The source holds back its next position until this reply, hence the flush. l[1] becomes 3 for an
// accepted drag and 2 for a refused one.
void X11DropTarget::SendStatus(unsigned long xid, bool accept)
{
    XEvent reply {};
    reply.xclient.type = ClientMessage;
    reply.xclient.display = display_;
    reply.xclient.window = source_;
    reply.xclient.message_type = status_;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = static_cast<long>(xid);
    // Bit 1: send positions all over the window, as what is under the pointer decides.
    reply.xclient.data.l[1] = (accept ? 1 : 0) | 2;
    reply.xclient.data.l[4] = accept ? static_cast<long>(copy_) : None;
    XSendEvent(display_, source_, False, NoEventMask, &reply);
    XFlush(display_);
}

// Sent for a refused drop too, so that the source can let go of the data.
void X11DropTarget::SendFinished(unsigned long xid, bool accept)
{
    XEvent reply {};
    reply.xclient.type = ClientMessage;
    reply.xclient.display = display_;
    reply.xclient.window = source_;
    reply.xclient.message_type = finished_;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = static_cast<long>(xid);
    reply.xclient.data.l[1] = accept ? 1 : 0;
    reply.xclient.data.l[2] = accept ? static_cast<long>(copy_) : None;
    XSendEvent(display_, source_, False, NoEventMask, &reply);
    XFlush(display_);
}

bool X11DropTarget::HandleEvent(const XEvent& event)
{
    if (event.type != ClientMessage)
        return false;
    const Atom type = event.xclient.message_type;
    if (type != enter_ && type != position_ && type != leave_ && type != drop_)
        return false;
    const unsigned long xid = event.xclient.window;
    const auto found = targets_.find(xid);
    if (found == targets_.end())
        return true;
    ExternalDropTarget* target = found->second;
    const long* l = event.xclient.data.l;
    const unsigned long source = static_cast<unsigned long>(l[0]);
    // The top byte of l[1] is the version, and bit 0 says that the types are in XdndTypeList:
    // 0x05000001 is version 5 with such a list.
    if (type == enter_) {
        // A newer protocol than ours is not spoken here.
        if (static_cast<long>((static_cast<unsigned long>(l[1]) >> 24) & 0xFF) > kVersion)
            return true;
        if (entered_ && over_ != 0 && targets_.count(over_) != 0)
            targets_.at(over_)->ExternalDragLeave();
        source_ = source;
        over_ = xid;
        // entered_ tells that the target has had its ExternalDragEnter, not that this message
        // came: the data can be fetched only with the time a position brings.
        entered_ = accepted_ = false;
        offersPaths_ = offersText_ = false;
        std::vector<Atom> types;
        if ((l[1] & 1) != 0) {
            Atom actual = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(display_, source, typeList_, 0, 1024, False, XA_ATOM, &actual, &format, &count,
                                   &after, &value) == Success &&
                format == 32 && value != nullptr) {
                const auto* atoms = reinterpret_cast<const unsigned long*>(value);
                types.assign(atoms, atoms + count);
            }
            if (value != nullptr)
                XFree(value);
        } else {
            for (int i = 2; i < 5; ++i)
                types.push_back(static_cast<Atom>(l[i]));
        }
        for (const Atom offered : types) {
            offersPaths_ = offersPaths_ || offered == uriList_;
            offersText_ = offersText_ || offered == utf8_;
        }
        return true;
    }
    if (source != source_ || xid != over_)
        return true;
    if (type == position_) {
        // Root coordinates, x in the high half: 0x012C0064 is x 300, y 100. Kept for the drop,
        // whose message carries none.
        last_ = {static_cast<int>((l[2] >> 16) & 0xFFFF), static_cast<int>(l[2] & 0xFFFF)};
        uint32_t effect = 0;
        if (!entered_) {
            ExternalDrag drag;
            const unsigned long time = static_cast<unsigned long>(l[3]);
            std::string data;
            if (offersPaths_ && Fetch(xid, uriList_, time, data)) {
                drag.paths = ParseUriList(data);
                drag.hasPaths = !drag.paths.empty();
            }
            // Text with a zero byte counts as none and is cleared below, as is what a failed fetch
            // left.
            if (offersText_ && Fetch(xid, utf8_, time, drag.text))
                drag.hasText = drag.text.find('\0') == std::string::npos;
            if (!drag.hasText)
                drag.text.clear();
            // Set even when nothing could be fetched, so that the data is asked for once per drag
            // and not at each position.
            entered_ = true;
            effect = target->ExternalDragEnter(drag, last_);
        } else {
            effect = target->ExternalDragOver(last_);
        }
        accepted_ = effect != 0;
        SendStatus(xid, accepted_);
        return true;
    }
    if (type == leave_) {
        if (entered_)
            target->ExternalDragLeave();
        entered_ = accepted_ = false;
        over_ = source_ = 0;
        return true;
    }
    // Drop.
    const bool taken = entered_ && accepted_ && target->ExternalDrop(last_) != 0;
    // A target that was entered gets one closing call: ExternalDrop if its last answer accepted
    // the drag, else this leave.
    if (entered_ && !accepted_)
        target->ExternalDragLeave();
    // Goes to source_, so it must come before the reset.
    SendFinished(xid, taken);
    entered_ = accepted_ = false;
    over_ = source_ = 0;
    return true;
}

} // namespace Platform::Window
