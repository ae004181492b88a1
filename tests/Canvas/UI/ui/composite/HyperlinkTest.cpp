/*
 * Exercises a clickable text link, partly by calling it directly and partly by sending mouse
 * events through a frame. The fixture writes a small shell script named xdg-open into a temporary
 * folder and makes that folder the whole of PATH, so opening a target leaves a log file instead of
 * starting a program. Opened() waits for that log, returns its text and deletes it, so a test
 * reads it once per opening before it causes the next one. Link() builds links that count their
 * Clicked signal in the fixture, and the fixture's destructor puts PATH back and removes the
 * folder.
 */
#include "ui/composite/Hyperlink.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/TextFixture.h"
#include "ui/core/Palette.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/VirtualKeys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A palette with one known entry, so that a link naming it can be told from one that keeps its
// default colour.
struct Skin : UI::Palette {
    Skin() { SetColor("HyperlinkColor", 0xff3366ccu); }
};

// A frame over a native window, and a stand-in desktop opener alone in PATH that writes the
// arguments it got, so that no browser ever starts.
struct HyperlinkTest : TextFixture::Canvas {
    // The folder, the script and PATH must all be ready before a test activates a link.
    HyperlinkTest()
    {
        frame.SetNativeWindow(native, &surface);
        // Edges are inclusive and come as left, right, top, bottom, so this frame is 200 by 100
        // pixels.
        frame.SetFrameRect({0, 199, 0, 99});
        const char* tmp = std::getenv("VESK_TEST_TMP");
        // The test's name and the process id keep tests that run at the same time out of each
        // other's folder.
        folder = fs::path(tmp ? tmp : "/tmp") /
                 ("hyperlink-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        // A folder left by an earlier process with the same id could hold an old log, which
        // Opened() would take for a new one.
        fs::remove_all(folder);
        fs::create_directories(folder / "bin");
        log = folder / "opened.txt";
        const fs::path opener = folder / "bin" / "xdg-open";
        // The script writes its argument count and then each argument, every one followed by a
        // bar, because printf repeats its format. It writes to a second name and moves the result
        // into place, so a waiting test never reads half a log. The move needs the full /bin/mv,
        // since PATH holds nothing but this folder. The stream is a temporary, so the file is
        // closed when the statement ends.
        std::ofstream(opener) << "#!/bin/sh\nout='" << log.string() << "'\n"
                              << "printf '%s|' \"$#\" \"$@\" > \"$out.partial\"\n/bin/mv \"$out.partial\" \"$out\"\n";
        fs::permissions(opener, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        // Copied into a string because setenv may invalidate the pointer getenv returned. An unset
        // PATH is remembered as empty and comes back as empty.
        savedPath = path ? path : "";
        ::setenv("PATH", (folder / "bin").c_str(), 1);
        canvas.SetPalette(std::make_unique<Skin>());
    }
    ~HyperlinkTest() override
    {
        // The destructor's body runs before any member is destroyed, so the surface and the
        // headless platform still exist here.
        UI::Native::PlatformSupportFactory::Instance().DestroyNativeWindow(native);
        ::setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(folder);
    }
    // What the opener got ("count|argument|"), waiting for it generously.
    std::string Opened()
    {
        // The limit keeps a missing log from hanging the test. When it runs out, the stream below
        // fails to open, the result is an empty string and the caller's comparison fails.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(log) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Removing the log makes the next call wait for a new opening, and lets a test check that
        // nothing else was opened.
        fs::remove(log);
        return text;
    }
    // Only the position is set, so the size is the one the link gave itself. The link's signal
    // refers to this fixture, so the returned pointer must not outlive it.
    std::unique_ptr<UI::Hyperlink> Link(const char* target, const char* paletteName = "")
    {
        auto link = std::make_unique<UI::Hyperlink>(&frame, &panel, "Link", String("Visit us"), String(target),
                                                    String(paletteName));
        link->SetPosition(10, 10);
        link->Clicked.connect([this] { ++clicks; });
        return link;
    }

    // Members are built in this order, so the headless platform is in place before the next member
    // asks the factory for a window.
    HeadlessWindows windows;
    UI::Native::NativeWindow native = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    UI::MemoryDrawContext surface {"Hyperlink Test Surface"};
    UI::Window panel {&frame, nullptr, "Panel"};
    fs::path folder;
    fs::path log;
    std::string savedPath;
    int clicks = 0;
};

// An empty name and an unknown name both leave the default blue, while a known name takes the
// palette's colour.
TEST_F(HyperlinkTest, FitsItsTextTakesThePaletteColourAndShowsTheHand)
{
    struct Case {
        const char* paletteName;
        uint32_t color;
    } cases[] = {{"", 0xff0000ffu}, {"HyperlinkColor", 0xff3366ccu}, {"NoSuchColor", 0xff0000ffu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paletteName);
        const auto link = Link("", c.paletteName);
        EXPECT_EQ(link->GetLinkColor(), c.color);
        EXPECT_EQ(link->Width(), font->GetStringWidth("Visit us"));
        EXPECT_EQ(link->Height(), font->GetLineHeight());
        EXPECT_EQ(link->GetCursor().GetKind(), static_cast<unsigned>(UI::CursorKind::Link));
    }
    // A palette without the entry keeps the colour the link had.
    const auto link = Link("", "HyperlinkColor");
    canvas.SetPalette(std::make_unique<UI::Palette>());
    // Called by hand, so the check does not depend on how the canvas passes a new palette on.
    link->OnPaletteChanged();
    EXPECT_EQ(link->GetLinkColor(), 0xff3366ccu);

    // A font the canvas does not have leaves the size alone.
    UI::Hyperlink missing(&frame, &panel, "Missing", String("Visit us"), String(""), String(""), 7);
    // A bare window shows the size a window has when nothing sets it, so no fixed number is needed
    // here.
    const UI::Window plain(&frame, &panel, "Plain");
    EXPECT_EQ(missing.Width(), plain.Width());
    EXPECT_EQ(missing.Height(), plain.Height());
}

// Mouse input through the frame, in frame coordinates: the link sits at (10, 10).
TEST_F(HyperlinkTest, OpensOnAReleaseInsideOrTheKeypadEnterOnly)
{
    constexpr UI::MouseEventKind kDown = UI::MouseEventKind::LeftDown, kUp = UI::MouseEventKind::LeftUp,
                                 kMove = UI::MouseEventKind::Move; // the frame's mouse event types
    const auto link = Link("https://example.com/a?b=1");
    // The panel covers the whole frame, so the link lies inside its parent when the frame looks
    // for the window under the pointer.
    panel.SetBounds(0, 0, 200, 100);
    // The last pixels that still belong to the link. A link 60 wide at x = 10 ends at 69, and a
    // release at 70 is already outside.
    const int right = 10 + link->Width() - 1, bottom = 10 + link->Height() - 1;
    struct Case {
        const char* what;
        bool press;
        UI::Point release; // frame coordinates; unused for a key
        int key;
        // Compared only where the link's own handler is called, which is for keys and for the
        // release without a press.
        bool handled;
        bool opens;
    } cases[] = {
        {"release inside", true, {13, 13}, 0, true, true},
        {"release on the last pixel", true, {right, bottom}, 0, true, true},
        {"release just right of it", true, {right + 1, 13}, 0, true, false},
        {"release above it", true, {13, 9}, 0, true, false},
        {"release without the press", false, {13, 13}, 0, false, false},
        {"keypad Enter", false, {}, UI::VirtualKey::kKeypadEnter, true, true},
        {"main Enter", false, {}, 13, false, false},
        {"space", false, {}, 32, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        // A key of 0 marks a mouse case.
        if (c.key != 0) {
            EXPECT_EQ(link->OnKeyDown(c.key, 0, 0), c.handled);
        } else {
            if (c.press) {
                frame.DispatchMouseEvent(
                    UI::MouseEvent(kDown, {13, 13}, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
                // The capture is what brings the later move and release to the link even when they
                // fall outside it.
                EXPECT_EQ(frame.GetCaptureWindow(), link.get());
                // The pointer travels to the release point with the button still held, so the link
                // sees it leave before the release.
                frame.DispatchMouseEvent(
                    UI::MouseEvent(kMove, c.release, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
                frame.DispatchMouseEvent(UI::MouseEvent(kUp, c.release));
            } else {
                // Called on the link in its own coordinates, where (3, 3) is the frame's (13, 13).
                // With no press before it the release must be refused.
                EXPECT_EQ(link->OnMouseUp(TestMouse::Up({3, 3})), c.handled);
            }
            EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
        }
        EXPECT_EQ(clicks, c.opens ? 1 : 0);
        if (c.opens) {
            // Reading the log also deletes it, so the next case starts without one.
            EXPECT_EQ(Opened(), "1|https://example.com/a?b=1|");
        }
    }
    // The opening cases took their logs away, so a file here would come from a case that must not
    // open anything.
    EXPECT_FALSE(fs::exists(log));
}

// The target is handed on as one argument or not at all: no shell ever reads it.
TEST_F(HyperlinkTest, TargetsAreNeverRunAsCommands)
{
    // This file appears only if some shell runs one of the touch commands below.
    const std::string marker = (folder / "ran").string();
    // An empty target, two forms of command substitution, a leading dash that would read as an
    // option, a local path and a scheme that is not a web address.
    const std::string refused[] = {"",        "`touch " + marker + "`", "$(touch " + marker + ")", "-" + marker,
                                   "/bin/sh", "javascript:alert(1)"};
    for (const std::string& target : refused) {
        SCOPED_TRACE(target);
        clicks = 0;
        const auto link = Link(target.c_str());
        EXPECT_TRUE(link->OnKeyDown(UI::VirtualKey::kKeypadEnter, 0, 0));
        EXPECT_EQ(clicks, 1); // an empty target still reports the click
    }
    // The separators and the substitution sit inside an otherwise ordinary web address, so it is
    // opened, and the count of 1 in the log shows that it stayed one argument.
    const std::string url = "https://example.com/;touch " + marker + "&$(touch " + marker + ")";
    // The link is a temporary and is gone after this statement; the log is all the next line
    // needs.
    Link(url.c_str())->Activate();
    EXPECT_EQ(Opened(), "1|" + url + "|");
    EXPECT_FALSE(fs::exists(marker));
}

// The link is 40 pixels wider than its text, so text flush right starts at x = 40 and text flush
// left at 0.
TEST_F(HyperlinkTest, DrawsItsTextFlushLeftOrFlushRightInItsColourAndAlpha)
{
    const int tw = font->GetStringWidth("Visit us");
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right-aligned" : "left-aligned");
        UI::Hyperlink link(&frame, &panel, right ? "Right" : "Left", String("Visit us"), String(""),
                           String("HyperlinkColor"), 0, 0, right);
        link.SetBounds(0, 0, tw + 40, 20);
        link.SetAlpha(128);
        TextFixture::Recorder recorder;
        link.Draw(recorder);
        ASSERT_EQ(recorder.texts.size(), 1u);
        EXPECT_EQ(recorder.texts[0].text, "Visit us");
        EXPECT_EQ(recorder.texts[0].at.x, right ? 40 : 0);
        EXPECT_EQ(recorder.texts[0].at.y, 0);
        EXPECT_EQ(recorder.texts[0].color, 0xff3366ccu);
        // The text must be drawn with the effective alpha, which here equals the 128 set on the
        // link because no parent dims it.
        EXPECT_EQ(recorder.texts[0].alpha, link.GetEffectiveAlpha());
        EXPECT_EQ(link.GetEffectiveAlpha(), 128);
    }
}

} // namespace
