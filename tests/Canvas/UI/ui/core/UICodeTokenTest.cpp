#include "ui/core/UICodeToken.h"

#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Platform::Window;

namespace {

class RecordingToken : public UI::CanvasUICodeToken {
public:
    void OnEnterUICode() override { events += "E"; }
    void OnLeaveUICode() override { events += "L"; }
    std::string events;
};

} // namespace

TEST(UICodeToken, HooksRunOnlyForTheOutermostSection)
{
    const auto token = std::make_shared<RecordingToken>();
    EXPECT_EQ(token->GetLock(), nullptr);
    token->Enter();
    token->Enter();
    EXPECT_EQ(token->events, "E");
    token->Leave();
    token->Leave();
    EXPECT_EQ(token->events, "EL");
}

TEST(UICodeToken, ScopeLeavesAlsoWhenUnwound)
{
    const auto token = std::make_shared<RecordingToken>();
    try {
        const UI::UICodeScope outer(token);
        const UI::UICodeScope inner(token);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(token->events, "EL");
    const UI::UICodeScope none(nullptr);
}

struct LockKeyCase {
    bool numToggled;
    bool numHeld;
    bool capsToggled;
    bool expected;
};

class LockKeyDesignSwitch : public ::testing::TestWithParam<LockKeyCase> {};

TEST_P(LockKeyDesignSwitch, ReadsTheToggleStates)
{
    auto system = std::make_unique<HeadlessWindowSystem>();
    const LockKeyCase& c = GetParam();
    system->SetKeyState(VK_NUMLOCK, c.numHeld, c.numToggled);
    system->SetKeyState(VK_CAPITAL, false, c.capsToggled);
    WindowSystem::Install(std::move(system));
    const auto answer = UI::GetLockKeyDesignSwitch();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.expected);
    WindowSystem::Install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockKeyDesignSwitch,
                         ::testing::Values(LockKeyCase {true, false, false, true},
                                           LockKeyCase {true, false, true, false},
                                           LockKeyCase {false, false, false, false},
                                           LockKeyCase {false, false, true, true},
                                           // Num Lock held but not on is not "entirely clear".
                                           LockKeyCase {false, true, true, false}));
