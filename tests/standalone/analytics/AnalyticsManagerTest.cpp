#include "standalone/analytics/AnalyticsManager.h"

#include "platform/analytics/AnalyticsLibrary.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Keeps the low byte of each UTF-16 unit, so the text comes out right for ASCII alone. The pointer
// must be non-null and the text must end in a zero.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; *text != 0; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

// Keeps every call, as "name(arguments)".
struct RecordingLibrary : Platform::Analytics::Library {
    void SetFilePath(const char16_t* folder) override { calls.push_back("SetFilePath(" + Narrow(folder) + ")"); }
    void CreateConfig(const char16_t* server, const char16_t* product, const char16_t* version, const char16_t* build,
                      int options) override
    {
        calls.push_back("CreateConfig(" + Narrow(server) + "," + Narrow(product) + "," + Narrow(version) + "," +
                        Narrow(build) + "," + std::to_string(options) + ")");
    }
    void Start(int mode) override { calls.push_back("Start(" + std::to_string(mode) + ")"); }
    void Stop(int mode) override { calls.push_back("Stop(" + std::to_string(mode) + ")"); }
    void Sync(int mode) override { calls.push_back("Sync(" + std::to_string(mode) + ")"); }
    // The trailing number is left out of the recorded line, so no test here depends on it.
    void EventTrackTxt(const char16_t* category, const char16_t* name, const char16_t* text, int) override
    {
        calls.push_back("Txt(" + Narrow(category) + "," + Narrow(name) + "," + Narrow(text) + ")");
    }
    std::vector<std::string> calls;
};

class AnalyticsManagerTest : public ::testing::Test {
protected:
    Analytics::ProductInfo Product() const
    {
        return {String("https://a.example/"), String("1234567890"), String("2.01"), String("363"),
                String((scratch.path / "Tolvane/Vesk 2/UserData").string().c_str())};
    }
    ScratchFolder scratch {"analytics"};
    RecordingLibrary library;
};

TEST_F(AnalyticsManagerTest, OffNeverCallsTheLibrary)
{
    {
        Analytics::AnalyticsManager manager(Product(), false, library);
        manager.SetEnabled(false);
        manager.Shutdown(true);
    }
    EXPECT_TRUE(library.calls.empty());
}

TEST_F(AnalyticsManagerTest, OnStartsOnceMakesTheFolderAndStopsWithAFinalSync)
{
    {
        Analytics::AnalyticsManager manager(Product(), false, library);
        manager.SetEnabled(true);
        // Enabling twice must leave one SetFilePath, CreateConfig and Start in the record; the
        // full comparison below would show a second set.
        manager.SetEnabled(true);
        EXPECT_TRUE(std::filesystem::is_directory(scratch.path / "Tolvane/Vesk 2/UserData"));
        manager.Shutdown(true);
    }
    const std::string folder = (scratch.path / "Tolvane/Vesk 2/UserData").string();
    EXPECT_EQ(library.calls, (std::vector<std::string> {"SetFilePath(" + folder + ")",
                                                        "CreateConfig(https://a.example/,1234567890,2.01,363,0)",
                                                        "Start(-2)", "Stop(5)"}));
}

TEST_F(AnalyticsManagerTest, SwitchedOffDuringARunStopsWithoutSync)
{
    Analytics::AnalyticsManager manager(Product(), true, library);
    manager.SetEnabled(true);
    manager.SetEnabled(false);
    manager.Shutdown(true);
    ASSERT_FALSE(library.calls.empty());
    // Stop(-1) marks the switch-off, against Stop(5) for a shutdown while running. Shutdown(true)
    // comes afterwards and must add no call.
    EXPECT_EQ(library.calls.back(), "Stop(-1)");
}

TEST_F(AnalyticsManagerTest, TextsAreCutToTheirFields)
{
    Analytics::ProductInfo product = Product();
    product.server = String(std::string(80, 's').c_str());
    Analytics::AnalyticsManager manager(product, false, library);
    manager.SetEnabled(true);
    manager.TrackTextEvent({String(std::string(40, 'c').c_str()), String("n")}, String(std::string(70, 't').c_str()));
    // Entry 1 is CreateConfig, as SetFilePath comes first. The bracket and the comma around the 63
    // letters pin the length: 80 go in, and 62 or 64 would not match.
    EXPECT_NE(library.calls[1].find("(" + std::string(63, 's') + ","), std::string::npos);
    EXPECT_EQ(library.calls.back(), "Txt(" + std::string(31, 'c') + ",n," + std::string(63, 't') + ")");
}

} // namespace
