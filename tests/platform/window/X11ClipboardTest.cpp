// Test labels: x11
#include "platform/window/X11Clipboard.h"

#include "kvbase/util/Clipboard.h"
#include "platform/clipboard/SystemClipboard.h"
#include "platform/window/PrivateXServer.h"
#include "platform/window/X11WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

// Registered during static initialisation, so the server is up before any test or fixture is
// constructed. GoogleTest owns and deletes the environment.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Another program on the same server, on a thread of its own so the window system's thread can
// answer it (or be answered) meanwhile.
class OtherClient {
public:
    OtherClient() : display_(XOpenDisplay(PrivateXServer::Display().c_str()))
    {
        // Never mapped: the window only serves as selection owner, requestor and holder of the
        // properties that answers arrive in.
        if (display_ != nullptr)
            window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    }
    // The thread uses the connection, so it is stopped and joined before the display closes. It
    // notices the flag within about 50 ms, the length of one poll in NextEvent.
    ~OtherClient()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    bool Connected() const { return display_ != nullptr; }
    Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

    // Asks the clipboard's owner for target; done() turns true when the answer (or none) came.
    void Request(const char* target)
    {
        // Atoms are interned before the thread starts, because from then on the connection belongs
        // to that thread alone. The same holds in Own and Manage. Each object can run just one of
        // the three, once: assigning to a thread that is still joinable would terminate the
        // program.
        const Atom clipboard = Intern("CLIPBOARD"), wanted = Intern(target), property = Intern("OTHER_PROP");
        thread_ = std::thread([this, clipboard, wanted, property] {
            XConvertSelection(display_, clipboard, wanted, property, window_, CurrentTime);
            XFlush(display_);
            XEvent event;
            // A property of None means the owner refused. The answer then stays empty, as it does
            // after a timeout, and done_ is set all the same.
            if (NextEvent(SelectionNotify, event) && event.xselection.property != None)
                answer_ = TakeProperty(property);
            // Set after answer_ is written, so whoever sees true may read the answer without a
            // lock.
            done_ = true;
        });
    }

    // Owns the clipboard and answers requests for the targets given until it is destroyed; values
    // longer than piece go in incremental pieces of that size.
    bool Own(std::map<std::string, Bytes> offers, size_t piece = SIZE_MAX)
    {
        const Atom clipboard = Intern("CLIPBOARD");
        std::map<Atom, Bytes> byAtom;
        for (auto& [name, bytes] : offers)
            byAtom[Intern(name.c_str())] = bytes;
        // Ownership is taken and confirmed before the thread starts, so once Own returns true the
        // caller can query the clipboard at once. XSync makes sure the server has handled the
        // request.
        XSetSelectionOwner(display_, clipboard, window_, CurrentTime);
        XSync(display_, False);
        if (XGetSelectionOwner(display_, clipboard) != window_)
            return false;
        const Atom targets = Intern("TARGETS");
        const Atom incr = Intern("INCR");
        // Captures the locals by value because they are gone once Own returns. The loop ends on
        // stop, or when 30 s pass without a request.
        thread_ = std::thread([this, byAtom, targets, incr, piece] {
            XEvent event;
            while (NextEvent(SelectionRequest, event)) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply {};
                // Starts out as a refusal, with property None. Only a branch that has stored data
                // fills the property in, so an unknown target is still answered and the requestor
                // need not wait for a timeout.
                reply.xselection = {SelectionNotify, 0,    True,        display_, request.requestor, request.selection,
                                    request.target,  None, request.time};
                if (request.target == targets) {
                    // Xlib takes format 32 data as an array of long, even where long has 64 bits.
                    std::vector<long> atoms {static_cast<long>(targets)};
                    for (const auto& [atom, bytes] : byAtom)
                        atoms.push_back(static_cast<long>(atom));
                    XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
                    reply.xselection.property = request.property;
                } else if (const auto found = byAtom.find(request.target); found != byAtom.end()) {
                    const Bytes& value = found->second;
                    if (value.size() > piece) {
                        Incremental(request, reply, value, incr, piece);
                        // Incremental has already sent the notification, so the common one below
                        // must be skipped.
                        continue;
                    }
                    XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                                    value.data(), static_cast<int>(value.size()));
                    reply.xselection.property = request.property;
                }
                // Sent after the property is written, since the requestor reads it as soon as this
                // arrives.
                XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
                XFlush(display_);
            }
        });
        return true;
    }

    // Keeps the clipboard as a clipboard manager does: owns CLIPBOARD_MANAGER and, asked to
    // SAVE_TARGETS, fetches the text from the clipboard's owner, then answers.
    bool Manage()
    {
        const Atom manager = Intern("CLIPBOARD_MANAGER");
        XSetSelectionOwner(display_, manager, window_, CurrentTime);
        XSync(display_, False);
        if (XGetSelectionOwner(display_, manager) != window_)
            return false;
        const Atom save = Intern("SAVE_TARGETS"), clipboard = Intern("CLIPBOARD"), utf8 = Intern("UTF8_STRING"),
                   property = Intern("KEPT");
        thread_ = std::thread([this, save, clipboard, utf8, property] {
            XEvent event;
            // Serves a single request. If it is for another target, or none comes, the thread ends
            // without setting done_ and the waiting test fails.
            if (!NextEvent(SelectionRequest, event) || event.xselectionrequest.target != save)
                return;
            // A copy, not a reference: the next NextEvent call overwrites event, and the reply
            // still needs these fields.
            const XSelectionRequestEvent request = event.xselectionrequest;
            XConvertSelection(display_, clipboard, utf8, property, window_, CurrentTime);
            XFlush(display_);
            if (NextEvent(SelectionNotify, event) && event.xselection.property != None)
                answer_ = TakeProperty(property);
            // Replies only once the fetch is over, so the owner does not hear back while its text
            // is still being read.
            XEvent reply {};
            reply.xselection = {
                SelectionNotify,  0,           True, display_, request.requestor, request.selection, request.target,
                request.property, request.time};
            XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
            XFlush(display_);
            done_ = true;
        });
        return true;
    }

    bool Done() const { return done_; }
    const Bytes& Answer() const { return answer_; }

private:
    Bytes TakeProperty(Atom property)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* value = nullptr;
        // Reads up to 1 << 20 units of four bytes, 4 MiB, and deletes the property once it is read
        // to the end. For 8-bit data the item count is the byte count.
        XGetWindowProperty(display_, window_, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                           &after, &value);
        Bytes bytes;
        if (value != nullptr) {
            bytes.assign(value, value + count);
            XFree(value);
        }
        return bytes;
    }

    // Announces the size, then puts each piece once the requestor took the one before; an
    // empty piece ends it.
    void Incremental(const XSelectionRequestEvent& request, XEvent& reply, const Bytes& value, Atom incr, size_t piece)
    {
        // Selected before the announcement is written, or the requestor's first deletion could be
        // missed. Event masks are kept per client, so the requestor's own mask is untouched.
        XSelectInput(display_, request.requestor, PropertyChangeMask);
        long size = static_cast<long>(value.size());
        XChangeProperty(display_, request.requestor, request.property, incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
        reply.xselection.property = request.property;
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
        XFlush(display_);
        // The first deletion awaited is that of the size announcement. With 300000 bytes in pieces
        // of 100000, the offsets are 0, 100000 and 200000, then 300000 gives length 0, the closing
        // empty piece.
        for (size_t at = 0;; at += piece) {
            XEvent event;
            do {
                // Each write here raises a PropertyNotify of its own with state PropertyNewValue;
                // the loop passes over those and waits for the requestor's deletion.
                if (!NextEvent(PropertyNotify, event))
                    return;
            } while (event.xproperty.atom != request.property || event.xproperty.state != PropertyDelete);
            const size_t length = at < value.size() ? std::min(piece, value.size() - at) : 0;
            // The offset can overshoot: 250000 bytes in pieces of 100000 end at 300000. Clamping
            // keeps the pointer no further than one past the last byte.
            XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                            value.data() + std::min(at, value.size()), static_cast<int>(length));
            XFlush(display_);
            if (length == 0)
                return;
        }
    }

    // The next event of that type, waiting at most 30 s or until stopped.
    bool NextEvent(int type, XEvent& event)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!stop_ && Clock::now() < deadline) {
            // Xlib may already have buffered events that a poll of the socket would not show, so
            // its queue is emptied first. Events of other types are dropped, so callers must wait
            // for types in the order they arrive.
            while (XPending(display_) > 0) {
                XNextEvent(display_, &event);
                if (event.type == type)
                    return true;
            }
            pollfd descriptor {ConnectionNumber(display_), POLLIN, 0};
            // Short, so that a stop request or the deadline is noticed soon.
            poll(&descriptor, 1, 50);
        }
        return false;
    }

    Display* display_;
    ::Window window_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_ {false};
    std::atomic<bool> done_ {false};
    Bytes answer_;
};

// Puts two clients on the private server: the window system under test on the test's thread, and
// another program on its own.
class X11ClipboardRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server.
        if (PrivateXServer::Display().empty())
            GTEST_FAIL() << PrivateXServer::Failure();
        system = Platform::Window::CreateX11WindowSystem(PrivateXServer::Display().c_str());
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(other.Connected());
    }
    // Serves the other client until it has its answer, with a generous bound.
    bool PumpUntilAnswered()
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!other.Done() && Clock::now() < deadline) {
            // The window system answers on this thread, so without pumping the other client's
            // request would sit unserved.
            system->PumpPending();
            pollfd descriptor {system->GetEventDescriptor(), POLLIN, 0};
            poll(&descriptor, 1, 50);
        }
        return other.Done();
    }

    std::unique_ptr<Platform::Window::WindowSystem> system;
    // Declared after system and so destroyed first: its thread is joined while the window system
    // still exists.
    OtherClient other;
};

Bytes Of(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace

TEST_F(X11ClipboardRoundTrip, WhatWeCopyOtherProgramsPasteAsTextAndUnderOurFormatsName)
{
    const unsigned format = Util::Clipboard::RegisterFormat("Vesk Knob Value");
    ASSERT_NE(format, 0u);
    // The literal is split because a hex escape takes every hex digit after it, and the e would
    // become part of \x9f.
    ASSERT_TRUE(Util::Clipboard::SetData(nullptr, format, {1, 2, 3, 0, 4},
                                         "Gr\xc3\xbc\xc3\x9f"
                                         "e"));
    EXPECT_TRUE(Util::Clipboard::HasFormat(format));
    EXPECT_EQ(Util::Clipboard::GetText(nullptr, 100), "Gr\xc3\xbc\xc3\x9f"
                                                      "e");

    other.Request("UTF8_STRING");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(other.Answer(), Of("Gr\xc3\xbc\xc3\x9f"
                                 "e"));
}

// At quit the text we copied goes to the clipboard manager, which then holds it without us.
TEST_F(X11ClipboardRoundTrip, AtQuitTheClipboardManagerKeepsWhatWeCopied)
{
    Platform::Clipboard::SystemClipboard* clipboard = Platform::Clipboard::Installed();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_FALSE(clipboard->HandOver()); // nothing of ours on the clipboard yet
    ASSERT_TRUE(Util::Clipboard::SetData(nullptr, {}, {}, "bp-42"));
    // The manager has to own its selection before HandOver is called, or there would be nobody to
    // hand the text to.
    ASSERT_TRUE(other.Manage());
    EXPECT_TRUE(clipboard->HandOver());
    // The manager's thread marks itself done just after its answer.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // Nothing is pumped here, so the manager's fetch must have been answered without the test's
    // help.
    while (!other.Done() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(other.Done());
    EXPECT_EQ(other.Answer(), Of("bp-42"));
}

TEST_F(X11ClipboardRoundTrip, APrivateFormatReachesAnotherProgram)
{
    const unsigned format = Util::Clipboard::RegisterFormat("Vesk Knob Value");
    ASSERT_TRUE(Util::Clipboard::SetData(nullptr, format, {1, 2, 3, 0, 4}, ""));
    // The target is the registered name in lower case. The zero among the bytes shows that the
    // value is not cut there as a string would be.
    other.Request("vesk knob value");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(other.Answer(), (Bytes {1, 2, 3, 0, 4}));
}

TEST_F(X11ClipboardRoundTrip, WhatOtherProgramsCopyWePaste)
{
    const unsigned format = Util::Clipboard::RegisterFormat("Vesk Knob Value");
    // \xff is not valid UTF-8; GetText is expected to give U+FFFD, the bytes EF BF BD, in its
    // place.
    ASSERT_TRUE(other.Own({{"UTF8_STRING", Of("from outside \xff")}, {"vesk knob value", {9, 8, 7}}}));
    EXPECT_TRUE(Util::Clipboard::HasFormat(format));
    EXPECT_TRUE(Util::Clipboard::HasFormat(Util::Clipboard::kTextFormat));
    EXPECT_FALSE(Util::Clipboard::HasFormat(8)) << "no bitmap on offer";
    EXPECT_EQ(Util::Clipboard::GetText(nullptr, 100), "from outside \xef\xbf\xbd");
    Bytes data;
    ASSERT_TRUE(Util::Clipboard::GetData(nullptr, format, data, 100));
    EXPECT_EQ(data, (Bytes {9, 8, 7}));
    // The value has three bytes and the limit is two: it is refused whole, not shortened.
    EXPECT_FALSE(Util::Clipboard::GetData(nullptr, format, data, 2)) << "larger than the caller takes";
}

TEST_F(X11ClipboardRoundTrip, LargeValuesArriveInPiecesUpTo16MiB)
{
    const unsigned format = Util::Clipboard::RegisterFormat("Vesk Sample Region");
    struct Case {
        size_t size;
        bool arrives;
    };
    for (const Case c : {Case {300000, true}, Case {(size_t {16} << 20) + 1, false}}) {
        // A fresh client for each case, since one object can own the clipboard only once.
        OtherClient owner;
        Bytes value(c.size);
        // The pattern repeats every 256 bytes, which does not divide 100000, so the three pieces
        // start with 0, 96 and 192. A lost or swapped piece would show.
        for (size_t i = 0; i < value.size(); ++i)
            value[i] = static_cast<uint8_t>(i * 7);
        // The small value goes in three full pieces; the large one in four of 4 MiB and a last one
        // of a single byte.
        ASSERT_TRUE(owner.Own({{"vesk sample region", value}}, c.size > 300000 ? (size_t {4} << 20) : 100000));
        Bytes data;
        // The caller sets no limit of its own, so the refusal one byte past 16 MiB comes from the
        // clipboard's bound.
        EXPECT_EQ(Util::Clipboard::GetData(nullptr, format, data, SIZE_MAX), c.arrives) << c.size;
        if (c.arrives) {
            EXPECT_EQ(data, value);
        }
    }
}
