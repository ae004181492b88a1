#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Number of this process's children that have ended and not been collected.
int ZombieChildren()
{
    int zombies = 0;
    const std::string self = std::to_string(getpid());
    std::ifstream children("/proc/self/task/" + self + "/children");
    pid_t pid = 0;
    while (children >> pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z')
            ++zombies;
    }
    return zombies;
}

TEST(ProcessTest, UnwaitedChildrenAreCollectedByTheNextStart)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Platform::Os::SpawnProcess("/bin/true", {"true"}, false));
    // Give them time to end; each is then a zombie until something collects it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GE(ZombieChildren(), 1);

    ASSERT_TRUE(Platform::Os::SpawnProcess("/bin/true", {"true"}, true));
    EXPECT_EQ(ZombieChildren(), 0);
}

TEST(ProcessTest, WaitedChildLeavesNothingBehindAndMissingProgramFails)
{
    EXPECT_TRUE(Platform::Os::SpawnProcess("/bin/true", {"true"}, true));
    EXPECT_EQ(ZombieChildren(), 0);
    EXPECT_FALSE(Platform::Os::SpawnProcess("/no/such/program", {"x"}, true));
    EXPECT_FALSE(Platform::Os::SpawnProcess("", {}, true));
}

TEST(ProcessTest, OutputIsReadToTheEndAndKeptUpToTheLimit)
{
    std::string output = "stale";
    ASSERT_TRUE(Platform::Os::RunForOutput("/bin/echo", {"echo", "two words"}, output));
    EXPECT_EQ(output, "two words\n");
    EXPECT_EQ(ZombieChildren(), 0);

    // Far more than a pipe holds: the child still ends, and only the start is kept.
    const std::string script = "head -c 200000 /dev/zero | tr '\\0' x";
    ASSERT_TRUE(Platform::Os::RunForOutput("/bin/sh", {"sh", "-c", script}, output, 10));
    EXPECT_EQ(output, "xxxxxxxxxx");

    EXPECT_FALSE(Platform::Os::RunForOutput("/no/such/program", {"x"}, output));
    EXPECT_TRUE(output.empty());
    EXPECT_FALSE(Platform::Os::RunForOutput("", {}, output));
}

} // namespace
