#include "kvbase/util/ProgramFacts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

std::string Std(const String& s)
{
    return s.Data() ? std::string(s.Data(), s.Length()) : std::string();
}

Platform::Os::VersionRecord Record()
{
    Platform::Os::VersionRecord record;
    record.translations = {{0x0409, 0x04B0}, {0x0407, 0x04E4}};
    record.strings["\\StringFileInfo\\040904B0\\FileDescription"] = "";
    record.strings["\\StringFileInfo\\040704E4\\FileDescription"] = "Tolvane Vesk 2";
    record.strings["\\StringFileInfo\\040904B0\\FileVersion"] = "1, 2, 3, 4";
    record.fileVersionHigh = (2u << 16) | 7u;
    record.fileVersionLow = (0u << 16) | 65535u;
    return record;
}

TEST(ProgramFactsTest, VersionStringsComeFromTheFirstTranslationThatHasThem)
{
    const auto record = Record();
    EXPECT_EQ(Std(Util::GetVersionString(&record, "FileDescription")), "Tolvane Vesk 2");
    EXPECT_EQ(Std(Util::GetVersionString(&record, "FileVersion")), "1, 2, 3, 4");
    EXPECT_EQ(Std(Util::GetVersionString(&record, "ProductName")), "");
    EXPECT_EQ(Std(Util::GetVersionString(nullptr, "FileVersion")), "");
}

TEST(ProgramFactsTest, ModuleVersionFromTextOrFixedPart)
{
    auto record = Record();
    EXPECT_EQ(Std(Util::GetModuleVersion(&record)), "1.2.3.4");
    record.strings.erase("\\StringFileInfo\\040904B0\\FileVersion");
    EXPECT_EQ(Std(Util::GetModuleVersion(&record)), "2.7.0.65535");
    EXPECT_EQ(Std(Util::GetModuleVersion(nullptr)), "");
}

TEST(ProgramFactsTest, RunningProgram)
{
    // Test programs carry no version record: the description falls back to the file name.
    const std::string fileName = Std(Util::GetProcessFileName());
    EXPECT_NE(fileName.find("ProgramFactsTest"), std::string::npos);
    EXPECT_EQ(fileName.find('/'), std::string::npos);
    EXPECT_EQ(Std(Util::GetProcessDescription()), fileName);
    EXPECT_EQ(Std(Util::GetModuleVersion()), "");
    EXPECT_EQ(Util::GetProcessId(), uint32_t(getpid()));
    EXPECT_GE(Util::GetProcessorCount(), 1u);
    EXPECT_LE(Util::GetProcessorCount(), 32u);
#if defined(__x86_64__)
    EXPECT_TRUE(Util::HasSSE2());
#endif
}

} // namespace
