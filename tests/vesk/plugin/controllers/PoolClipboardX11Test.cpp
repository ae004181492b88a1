// Test labels: x11
// A pool copied in one editor process and pasted in another, through a private X server's
// clipboard: this program copies, then starts itself again as the other process, which pastes.

#include "ControllerFixture.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "kvbase/util/params/FloatParam.h"

#include "platform/window/PrivateXServer.h"
#include "platform/window/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Set in the pasting process: the display to use and the file it must end up with.
const char* const kChildDisplay = std::getenv("VESK_PASTE_DISPLAY");
// Null in the copying process. Only the pasting test reads it, and SetUp skips that test there, so
// no string is ever built from a null pointer.
const char* const kChildExpects = std::getenv("VESK_PASTE_EXPECTS");

// Registered before main, so the server is up before the tests start; the framework owns the
// environment object. The pasting process adds none, since it has to join the first process's
// display. This must stay below kChildDisplay, which has to be initialized first.
[[maybe_unused]] auto* const server = kChildDisplay == nullptr ? ::testing::AddGlobalTestEnvironment(new PrivateXServer)
                                                               : nullptr;

// Must match the test's name to the letter: SetUp compares it to tell the sides apart, and the
// child's filter is made from it.
constexpr const char* kPastingTest = "PastesWhatTheOtherProcessCopied";

class PoolClipboardX11 : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        const std::string display = kChildDisplay != nullptr ? kChildDisplay : PrivateXServer::Display();
        if (display.empty())
            GTEST_FAIL() << PrivateXServer::Failure();
        // Each process runs its own side only.
        const bool pasting = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) == kPastingTest;
        // Without a display variable the copying test runs and the pasting one is skipped; with
        // it, the other way round.
        if (pasting != (kChildDisplay != nullptr))
            GTEST_SKIP() << "the other process's side";
        Fixture::SetUp();
        auto system = Platform::Window::CreateX11WindowSystem(display.c_str());
        ASSERT_NE(system, nullptr);
        // Installed before Build, so the window system is in place when the editor is built.
        Platform::Window::WindowSystem::Install(std::move(system));
        store.DeleteValue(String("RootNoteUpdateMode"));
        Build();
    }
    void TearDown() override
    {
        Platform::Window::WindowSystem::Install(nullptr);
        Fixture::TearDown();
    }
    Controller::FloatParam& Float(const char* pattern, uint32_t pool)
    {
        return *Element().GetFloatController(String(pattern).ArgUInt(pool));
    }

    FileTestSupport::ScratchFolder folder;
};

} // namespace

// The pasting process's side.
TEST_F(PoolClipboardX11, PastesWhatTheOtherProcessCopied)
{
    // An X11 clipboard leaves the data with its owner, so this succeeds only while the copying
    // process is still answering requests.
    ASSERT_TRUE(Controller().PasteSampleFromClipboard(nullptr, 0, true));
    ASSERT_NE(Element().GetPoolFilePath(0), nullptr);
    EXPECT_EQ(std::string(Element().GetPoolFilePath(0)->CStr()), std::string(kChildExpects));
    EXPECT_FLOAT_EQ(Float("Pool%1_Root_MIDI", 0).GetValue(), 67.0f);
}

TEST_F(PoolClipboardX11, CopiesForAnotherProcessToPaste)
{
    const String path = SampleTest::WriteWav(folder, "two.wav", {std::vector<float>(4410, 0.25f)}, 44100);
    Controller().GetSynthController(2, true)->LoadSampleFile(path, 2);
    ASSERT_NE(Element().GetPoolFilePath(2), nullptr);
    Float("Pool%1_Root_MIDI", 2).SetValue(67.0f);
    // The copy has to be in place before the child starts, because the child pastes as soon as its
    // editor is built.
    ASSERT_TRUE(Controller().CopySampleToClipboard(nullptr, 2, true));

    const std::string displayVariable = "VESK_PASTE_DISPLAY=" + PrivateXServer::Display();
    const std::string expectsVariable = std::string("VESK_PASTE_EXPECTS=") + Element().GetPoolFilePath(2)->CStr();
    // The list holds pointers into the two strings above, so those must stay alive and unchanged
    // until the spawn. The casts are there because the call takes pointers to non-const
    // characters.
    std::vector<char*> environment {const_cast<char*>(displayVariable.c_str()),
                                    const_cast<char*>(expectsVariable.c_str())};
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.push_back(*variable);
    // The spawn finds the end of the list by this null entry.
    environment.push_back(nullptr);
    std::string filter = std::string("--gtest_filter=PoolClipboardX11.") + kPastingTest;
    char* argv[] = {const_cast<char*>("paster"), filter.data(), nullptr};
    pid_t child = 0;
    // The path leads to the running program itself, wherever it was built. The call returns an
    // error number directly, so 0 is its only success.
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environment.data()), 0);

    // Serve the other process's requests for our copy until it is done, with a generous bound.
    auto& system = Platform::Window::WindowSystem::Current();
    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Waiting for the child in one blocking call would deadlock: the child waits for data that
    // only this process can hand over. So each turn serves pending events, sleeps until another
    // event or 50 ms, then asks without blocking whether the child has ended.
    while (ended == 0 && std::chrono::steady_clock::now() < deadline) {
        system.PumpPending();
        pollfd descriptor {system.GetEventDescriptor(), POLLIN, 0};
        poll(&descriptor, 1, 50);
        ended = waitpid(child, &status, WNOHANG);
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        // Collects the killed child so that it does not remain as a zombie.
        waitpid(child, &status, 0);
        FAIL() << "the pasting process did not end";
    }
    // The exit code means something only after a normal exit, so a child killed by a signal is
    // caught here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the pasting process's checks failed";
}
