#include "kvbase/util/PerfLog.h"

#include "kvbase/util/io/ConfigFile.h"
#include "support/TextForm.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Util {
namespace {

namespace fs = std::filesystem;

class PerfLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("VESK_TEST_TMP");
        folder_ = fs::path(tmp ? tmp : "/tmp") /
                  ("perflog-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                   std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ::setenv("VESK_REGISTRY", (folder_ / "registry.sqlite3").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("VESK_REGISTRY");
        fs::remove_all(folder_);
    }

    // The lines that scopes of levels 0, 1 and 2 write under a log.
    static std::string Written(const PerfLog& log)
    {
        ::testing::internal::CaptureStderr();
        for (int level = 0; level <= 2; ++level) {
            static const char* const names[] = {"level0", "level1", "level2"};
            PerfLogScope scope(log, level, names[level]);
        }
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path folder_;
};

TEST_F(PerfLogTest, TheSettingChoosesWhichLevelsWrite)
{
    // "[PerfLog] level<i>: <ms with six decimals> ms", one line for each of levels 0 to lines - 1.
    auto holdsLines = [](const std::string& written, int lines) {
        TestSupport::TextForm form(written);
        for (int i = 0; i < lines; ++i) {
            if (!form.Take("[PerfLog] level" + std::to_string(i) + ": ") || form.TakeDigits() == 0 || !form.Take(".") ||
                form.TakeDigits() != 6 || !form.Take(" ms\n"))
                return false;
        }
        return form.AtEnd();
    };
    // The setting and the lines written. No setting: the value is missing.
    const std::pair<checked_value<int32_t>, int> cases[] = {
        {{}, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {-1, 3},
    };
    for (const auto& [setting, lines] : cases) {
        ConfigFile store(String("SOFTWARE\\Tolvane"));
        store.DeleteValue(String("PerfLogLevel"));
        if (setting)
            store.SetInt(String("PerfLogLevel"), *setting);
        const PerfLog log;
        EXPECT_EQ(log.GetLevel().IsValid(), lines != 0);
        const std::string written = Written(log);
        EXPECT_TRUE(holdsLines(written, lines)) << setting.ValueOr(-99) << ": " << written;
    }
}

TEST_F(PerfLogTest, LevelFromSettingTable)
{
    EXPECT_FALSE(PerfLog::LevelFromSetting(0));
    EXPECT_EQ(PerfLog::LevelFromSetting(1), checked_value<int32_t>(0));
    EXPECT_EQ(PerfLog::LevelFromSetting(2), checked_value<int32_t>(1));
    EXPECT_EQ(PerfLog::LevelFromSetting(3), checked_value<int32_t>(2));
    EXPECT_EQ(PerfLog::LevelFromSetting(-5), checked_value<int32_t>(2));
}

TEST_F(PerfLogTest, LineFormatHasSixDecimalsAndIsCutAt1024Bytes)
{
    EXPECT_EQ(PerfLog::FormatLine("Settle", 2.5), "[PerfLog] Settle: 2.500000 ms\n");
    EXPECT_EQ(PerfLog::FormatLine("x", 0.0000004), "[PerfLog] x: 0.000000 ms\n");
    const std::string longName(2000, 'n');
    const std::string cut = PerfLog::FormatLine(longName.c_str(), 1.0);
    EXPECT_EQ(cut.size(), 1023u);
    EXPECT_EQ(cut, "[PerfLog] " + std::string(1013, 'n'));
}

TEST_F(PerfLogTest, InstanceIsOneObject)
{
    EXPECT_EQ(&PerfLog::Instance(), &PerfLog::Instance());
}

TEST(SettleThreadTest, MarkerKeepsTheLastValue)
{
    EXPECT_EQ(GetSettleThread(), 0);
    SetSettleThread(-1);
    EXPECT_EQ(GetSettleThread(), -1);
    SetSettleThread(4242);
    EXPECT_EQ(GetSettleThread(), 4242);
    SetSettleThread(0);
}

} // namespace
} // namespace Util
