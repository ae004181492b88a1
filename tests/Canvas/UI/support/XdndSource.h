/*
 * Plays the source side of an XDND drag from a background thread with its own X connection, so the
 * test's thread stays free to run the target's event loop. The constructor starts the thread,
 * which announces the drag and then answers events until the target finishes, refuses or the
 * deadline passes. The test watches progress through the atomics, and the destructor joins the
 * thread.
 */
#pragma once

// Another program dragging files onto one of our windows by XDND, for the X11 tests.

#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

// An XDND source on its own connection: enters, moves to the point, drops once the target
// accepted, and serves its selection as a uri-list meanwhile.
class XdndSource {
public:
    // The lambda copies the display name and the numbers, so the thread does not depend on the
    // caller's arguments. It starts within the initialiser list, which works because thread_ is
    // declared last and the other members are ready by then.
    XdndSource(const std::string& display, std::string uriList, unsigned long target, int rootX, int rootY)
        : uriList_(std::move(uriList)), thread_([=, this] { Run(display, target, rootX, rootY); })
    {
    }
    // Blocks until Run returns. Setting done beforehand ends the event loop early instead of
    // waiting for the deadline.
    ~XdndSource() { thread_.join(); }

    std::atomic<bool> done {false};
    std::atomic<bool> statusAccepted {false};
    std::atomic<bool> finishedAccepted {false};
    std::atomic<int> requests {0};

private:
    void Send(Display* d, unsigned long target, Atom type, long l1, long l2, long l3, long l4)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        // Slot 0 carries the source window in every message sent here, so callers pass the other
        // four slots.
        event.xclient.data.l[0] = static_cast<long>(window_);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(d, target, False, NoEventMask, &event);
        XFlush(d);
    }

    void Run(const std::string& display, unsigned long target, int rootX, int rootY)
    {
        Display* d = XOpenDisplay(display.c_str());
        if (d == nullptr) {
            done = true;
            return;
        }
        const auto atom = [&](const char* name) { return XInternAtom(d, name, False); };
        window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, atom("XdndSelection"), window_, CurrentTime);
        // The top byte holds protocol version 5. The low bit stays clear, which tells the target
        // that the types are listed in the message itself.
        Send(d, target, atom("XdndEnter"), 5l << 24, static_cast<long>(atom("text/uri-list")), 0, 0);
        // Root coordinates share one slot, x in the high 16 bits: (100, 50) becomes 100 * 65536 +
        // 50 = 6553650.
        Send(d, target, atom("XdndPosition"), 0, (rootX << 16) | rootY, CurrentTime,
             static_cast<long>(atom("XdndActionCopy")));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            // Xlib may already have queued events that poll on the socket would not report, so the
            // queue is asked first. The 50 ms limit lets the loop notice done and the deadline.
            if (XPending(d) == 0) {
                pollfd descriptor {ConnectionNumber(d), POLLIN, 0};
                poll(&descriptor, 1, 50);
                continue;
            }
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == SelectionRequest) {
                ++requests;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply {};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                // None tells the requestor that the conversion was refused; it stands unless the
                // target asked for the uri-list.
                reply.xselection.property = None;
                if (request.target == atom("text/uri-list")) {
                    XChangeProperty(d, request.requestor, request.property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uriList_.data()), int(uriList_.size()));
                    reply.xselection.property = request.property;
                }
                XSendEvent(d, request.requestor, False, NoEventMask, &reply);
                XFlush(d);
            } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndStatus")) {
                // Bit 0 says the target would take the drop, and slot 4 names the action it chose.
                // Acceptance with an action other than copy counts as a refusal here.
                statusAccepted = (event.xclient.data.l[1] & 1) != 0 &&
                                 static_cast<Atom>(event.xclient.data.l[4]) == atom("XdndActionCopy");
                if (statusAccepted) {
                    Send(d, target, atom("XdndDrop"), 0, CurrentTime, 0, 0);
                } else {
                    Send(d, target, atom("XdndLeave"), 0, 0, 0, 0);
                    done = true;
                }
            } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) {
                finishedAccepted = (event.xclient.data.l[1] & 1) != 0;
                done = true;
            }
        }
        XDestroyWindow(d, window_);
        XCloseDisplay(d);
        done = true;
    }

    ::Window window_ = 0;
    std::string uriList_;
    std::thread thread_;
};
