/*
 * Checks the platform services against a headless window system: key state, posted and sent
 * messages, the host window rectangle and the tick count. State is set on one side and read on the
 * other, so a pass shows that both share it. Posted messages wait for PumpPending, while a sent
 * one returns its result at once.
 */
#include "ui/core/PlatformSupportFactory.h"

#include "Canvas/UI/support/HeadlessWindows.h"

#include <gtest/gtest.h>

using namespace Platform::Window;
using UI::Native::PlatformSupportFactory;

namespace {

// The factory is one shared instance, while the window system is made anew with each test's
// fixture.
class PlatformServices : public ::testing::Test {
protected:
    PlatformSupportFactory& platform = PlatformSupportFactory::Instance();
    HeadlessWindows system;
};

} // namespace

TEST_F(PlatformServices, KeyQueriesReadHeldKeysAndTheCapsLockLight)
{
    struct Case {
        uint32_t key;
        bool down;
        bool toggled;
        // A member pointer lets one loop call a different query for each row.
        bool (PlatformSupportFactory::*query)() const;
        bool expected;
    };
    // Held and toggled are set separately, so a query that reads the wrong one fails. Alt toggled
    // but not held, for example, must read as up.
    const Case cases[] = {
        {VK_CONTROL, true, false, &PlatformSupportFactory::IsControlKeyDown, true},
        {VK_SHIFT, true, false, &PlatformSupportFactory::IsShiftEquivalentKeyDown, true},
        {VK_MENU, false, true, &PlatformSupportFactory::IsAltKeyDown, false},
        {VK_RWIN, true, false, &PlatformSupportFactory::IsWindowsKeyDown, true},
        {VK_CAPITAL, true, false, &PlatformSupportFactory::IsCapsLockOn, false},       // held, light off
        {VK_CAPITAL, false, true, &PlatformSupportFactory::IsCapsLockOn, true},        // light on
        {VK_SCROLL, false, true, &PlatformSupportFactory::IsScrollLockKeyDown, false}, // light, not held
        {VK_SCROLL, true, false, &PlatformSupportFactory::IsScrollLockKeyDown, true},
    };
    for (const Case& c : cases) {
        system->SetKeyState(c.key, c.down, c.toggled);
        EXPECT_EQ((platform.*c.query)(), c.expected) << "key " << c.key;
        // Clears both states so that no key leaks into the next row.
        system->SetKeyState(c.key, false, false);
    }
}

TEST_F(PlatformServices, PostingNeedsNoHostWindowAndTheClockIsTheWindowSystems)
{
    std::vector<uint32_t> seen;
    const Handle window = system->CreateWindow({}, [&](Handle, uint32_t message, uint64_t, int64_t) {
        seen.push_back(message);
        // Only 0x0500 answers 42, so that number coming back from SendMessage is the procedure's
        // own return value.
        return int64_t {message == 0x0500 ? 42 : 0};
    });
    EXPECT_TRUE(platform.PostMessage(window, nullptr, 0x0501, 0, 0));
    system->PumpPending();
    EXPECT_EQ(seen.back(), 0x0501u);
    EXPECT_EQ(platform.SendMessage(window, 0x0500, 0, 0), 42);
    EXPECT_TRUE(platform.QueryHostWindowRect(nullptr).IsEmpty());
    // Set through the factory, then read from both sides to show that there is one clock.
    platform.SetTickCount(1234);
    EXPECT_EQ(system->TickCount(), 1234u);
    EXPECT_EQ(platform.GetTickCount(), 1234u);
    system->DestroyWindow(window); // its procedure writes to this test's locals
}
