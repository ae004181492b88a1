/*
 * Drives the application object, its message loop and its main window against a headless window
 * system. Loop tests post their messages first and a quit message last, so Run handles the queue
 * and returns instead of waiting. Records built here as bytes are fed both straight to the parser
 * and through the proxy window, which passes complete ones on as a signal. The handlers record
 * what arrives, and the tests compare those lists after each step.
 */
#include "ui/platform/Application.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/io/ConfigFile.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/ApplicationMainWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace W = Platform::Window;
using UI::Native::Accelerator;

namespace {

// The bytes another instance sends: a count, then length-prefixed strings, little-endian.
std::vector<uint8_t> Record(uint32_t count, const std::vector<std::string>& strings)
{
    Util::ByteStream stream;
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    // The count is written as given, not taken from the list, so a case can claim more strings
    // than follow.
    stream << count;
    for (const std::string& text : strings)
        stream.WriteString(String(text.c_str()));
    return stream.GetBytes();
}

// Records key presses and commands in one list. A key press is stored as its message number, a
// command as 0x10000 plus the low 16 bits of wParam, so the two cannot be confused: command 42
// becomes 0x1002A. The window's handler captures this object, which must therefore outlive the
// messages sent to it.
struct Messages {
    std::vector<uint32_t> seen;
    W::Handle Make(HeadlessWindows& windows)
    {
        W::WindowDescription description;
        description.rect = {0, 99, 0, 99};
        return windows->CreateWindow(description, [this](W::Handle, uint32_t message, uint64_t wParam, int64_t) {
            if (message == W::WM_KEYDOWN || message == W::WM_COMMAND)
                seen.push_back(message == W::WM_COMMAND ? 0x10000u + static_cast<uint32_t>(wParam & 0xFFFF) : message);
            return int64_t {0};
        });
    }
};

class Applications : public ::testing::Test {
protected:
    TestHive::Private hive;
    HeadlessWindows windows;
};

} // namespace

TEST_F(Applications, SettingsOnTheMakersProductKeyAndOneCurrentObject)
{
    {
        // The inner scope destroys the application before the last check, which expects the
        // current pointer to be cleared by then.
        Application application("Tolvane", "Vesk2");
        EXPECT_EQ(Application::GetCurrent(), &application);
        EXPECT_EQ(application.GetSettings()->GetRoot(), String("SOFTWARE\\Tolvane\\Vesk2"));
        ASSERT_NE(application.GetUICodeToken(), nullptr);
        int requests = 0;
        application.quitRequested.connect([&requests] { ++requests; });
        EXPECT_TRUE(application.RequestQuit());
        EXPECT_EQ(requests, 1);
    }
    EXPECT_EQ(Application::GetCurrent(), nullptr);
}

TEST_F(Applications, RunEndsWithTheCodeOfTheQuitMessage)
{
    Application application {nullptr};
    windows->PostQuit(5);
    EXPECT_EQ(application.Run(), 5);
    // A finished loop can be run again: the new quit message gives 0, and the earlier 5 does not
    // linger.
    application.Quit();
    EXPECT_EQ(application.Run(), 0);
}

TEST_F(Applications, ShortcutsNeedBothATableAndAMainWindow)
{
    Application application {nullptr};
    Messages focused, main;
    const W::Handle target = focused.Make(windows);
    const W::Handle mainWindow = main.Make(windows);
    // The key is queued ahead of the quit message, so it is dispatched, or turned into a command,
    // before Run returns.
    const auto pressS = [&] {
        windows->Post(target, W::WM_KEYDOWN, 'S', 0);
        windows->PostQuit(0);
        application.Run();
    };

    application.SetAcceleratorTable(
        std::make_unique<UI::Native::AcceleratorTable>(std::vector<Accelerator> {{Accelerator::kVirtualKey, 'S', 42}}));
    pressS(); // a table but no main window: the key stays a key
    EXPECT_EQ(focused.seen, std::vector<uint32_t> {W::WM_KEYDOWN});
    EXPECT_TRUE(main.seen.empty());

    // With both in place the key posted to the focused window becomes command 42 on the main
    // window. The focused window's count stays at 1, which shows that the key itself was
    // swallowed.
    application.SetMainWindowHandle(mainWindow);
    pressS();
    EXPECT_EQ(main.seen, std::vector<uint32_t> {0x10000u + 42});
    EXPECT_EQ(focused.seen.size(), 1u);

    application.DestroyAcceleratorTable(); // a main window but no table
    pressS();
    EXPECT_EQ(focused.seen.size(), 2u);
    EXPECT_EQ(main.seen.size(), 1u);
}

// Separates an empty result from no result: a count of 0 is a valid record with no arguments,
// while a record that is cut short, inconsistent or too large gives nullopt. No strings are
// returned from a partly readable record, even when the first one is whole.
TEST(ProxyRecords, OnlyWholeRecordsGiveArguments)
{
    const std::vector<uint8_t> two = Record(2, {"-open", "/tmp/a b.vsk"});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::optional<std::vector<String>> expected;
    } cases[] = {
        {"two strings in order", two, std::vector<String> {"-open", "/tmp/a b.vsk"}},
        {"no strings", Record(0, {}), std::vector<String> {}},
        {"cut in the second string", std::vector<uint8_t>(two.begin(), two.end() - 1), std::nullopt},
        {"cut in the count", std::vector<uint8_t>(two.begin(), two.begin() + 3), std::nullopt},
        {"a count past what the bytes hold", Record(0x40000000, {"x"}), std::nullopt},
        {"a length past the end", Record(1, {}) /* then a length word */, std::nullopt},
        {"over 64 KiB", Record(1, {std::string(70000, 'a')}), std::nullopt},
    };
    // Adds a length word of 0xFFFF, little-endian, followed by a single byte, so the string claims
    // 65535 bytes and has 1. The index refers to the "a length past the end" entry and must follow
    // it if the table is reordered.
    cases[5].bytes.insert(cases[5].bytes.end(), {0xFF, 0xFF, 0x00, 0x00, 'a'});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UI::ReadProxyArguments(c.bytes.data(), c.bytes.size()), c.expected);
    }
    EXPECT_EQ(UI::ReadProxyArguments(nullptr, 0), std::nullopt);
}

TEST_F(Applications, TheProxyWindowShowsTheMainWindowAndHandsOnArguments)
{
    Application application {std::make_shared<Util::ConfigFile>(String("SOFTWARE\\Tolvane\\Test"))};
    UI::Canvas canvas {"Tolvane", 2010};
    auto host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "Main", nullptr, nullptr);
    // The window is opened hidden, so that its later appearance can be put down to the proxy
    // message.
    application.OpenMainHostWindow(*host, canvas, {100, 499, 100, 399}, false, "Vesk 2", false, {}, true, true);
    ASSERT_NE(host->GetNativeWindow(), 0u);
    EXPECT_FALSE(windows->IsWindowVisible(host->GetNativeWindow()));
    EXPECT_EQ(canvas.GetMainFrame(), host->GetFrame());

    auto* main = new UI::ApplicationMainWindow(&canvas, host.get());
    EXPECT_EQ(main->GetName(), String("Tolvane Main Window"));
    ASSERT_NE(main->GetProxyWindow(), 0u);
    EXPECT_EQ(windows->GetTitle(main->GetProxyWindow()), u"SingleInstanceProxyWindow-Tolvane-2010");
    std::vector<std::vector<String>> received;
    main->argumentsReceived.connect(
        [&received](const std::vector<String>& arguments) { received.push_back(arguments); });

    const auto send = [&](uint64_t data, const std::vector<uint8_t>& bytes) {
        // The record only points at the caller's bytes. That is enough because Send has delivered
        // the message by the time it returns.
        const W::CopyDataRecord record {data, static_cast<uint32_t>(bytes.size()), bytes.data()};
        windows->Send(main->GetProxyWindow(), W::WM_COPYDATA, 0, reinterpret_cast<int64_t>(&record));
    };
    const std::vector<uint8_t> two = Record(2, {"first", "second"});
    send(0, std::vector<uint8_t>(two.begin(), two.end() - 2)); // cut: shown, nothing handed on
    EXPECT_TRUE(windows->IsWindowVisible(host->GetNativeWindow()));
    EXPECT_TRUE(received.empty());
    // The bytes are the same ones accepted below with data 0, so the data value alone causes the
    // refusal.
    send(1, two); // another kind of record
    EXPECT_TRUE(received.empty());
    send(0, two);
    EXPECT_EQ(received, (std::vector<std::vector<String>> {{"first", "second"}}));

    // The handle is copied first because the object that reports it is gone when the check runs.
    const uint64_t proxy = main->GetProxyWindow();
    delete main;
    EXPECT_FALSE(windows->IsWindow(proxy));
    host->Close();
}
