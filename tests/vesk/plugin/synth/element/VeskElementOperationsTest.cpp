/*
 * Covers operations of the element that the editor and stored state depend on: library paths
 * turned into placeholders and back, the pitch wheel position, macro names, and the playhead
 * display fed from engine snapshots. Most of it works by setting a value and reading the result
 * straight away; only the host's pitch wheel needs a processing block. The playhead test passes
 * its own ticks to the display, so its outcome does not depend on the clock.
 */
#include "ElementCommandFixture.h"

#include "vesk/synth/voices/Playheads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using FileTestSupport::Std;

class VeskElementOperationsTest : public ElementCommandFixture {
protected:
    // Null stands for a folder that was never set, which the cases keep apart from one set to an
    // empty string.
    static checked_value<String> Text(const char* text)
    {
        return text ? checked_value<String>(String(text)) : checked_value<String>();
    }
};

TEST_F(VeskElementOperationsTest, LibraryPathsCollapseToPlaceholdersAndExpandToSingleSeparators)
{
    // Each case makes a round trip: the path is collapsed with the given folder and sub-path, and
    // the collapsed form is then expanded again. A path that matches the folder comes back with
    // forward slashes, as D:\Lib\Set1\kick.wav does, while one left whole keeps its own
    // separators.
    struct Case {
        const char* folder;
        const char* subPath;
        const char* path;
        const char* collapsed;
        const char* expanded;
    };
    const Case cases[] = {
        {"D:\\Lib\\", "Set1\\", "D:\\Lib\\Set1\\kick.wav", "VESKLIBRARY/SUBPATH/kick.wav", "D:/Lib/Set1/kick.wav"},
        {"D:\\Lib", "Set1", "D:\\Lib\\Set1\\kick.wav", "VESKLIBRARY/SUBPATH/kick.wav", "D:/Lib/Set1/kick.wav"},
        {"/data/Lib/", "Set1\\", "/data/Lib/Set1/kick.wav", "VESKLIBRARY/SUBPATH/kick.wav", "/data/Lib/Set1/kick.wav"},
        {"/data/Lib/", nullptr, "/data/Lib/kick.wav", "VESKLIBRARY/kick.wav", "/data/Lib/kick.wav"},
        // An expanded path finds the folder stored with the other separator.
        {"D:\\Lib\\", "Set1\\", "D:/Lib/Set1/kick.wav", "VESKLIBRARY/SUBPATH/kick.wav", "D:/Lib/Set1/kick.wav"},
        {"/data/Lib/", nullptr, "/other/kick.wav", "/other/kick.wav", "/other/kick.wav"},
        {nullptr, nullptr, "C:\\x\\y.wav", "C:\\x\\y.wav", "C:\\x\\y.wav"},
        // A folder of no name, or only a separator, is no folder: the stored path stays whole.
        {"", "", "/data/Lib/kick.wav", "/data/Lib/kick.wav", "/data/Lib/kick.wav"},
        {"/data/Lib/", "/", "/data/Lib/Set1/kick.wav", "VESKLIBRARY/Set1/kick.wav", "/data/Lib/Set1/kick.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        element->SetLibraryFolder(Text(c.folder));
        element->SetLibrarySubPath(Text(c.subPath));
        const String collapsed = element->CollapseLibraryPath(String(c.path));
        EXPECT_EQ(Std(collapsed), c.collapsed);
        EXPECT_EQ(Std(element->ExpandLibraryPath(collapsed)), c.expanded);
    }
    // The older stored form, placeholders without separators, expands the same way.
    element->SetLibraryFolder(Text("D:\\Lib\\"));
    element->SetLibrarySubPath(Text("Set1\\"));
    EXPECT_EQ(Std(element->ExpandLibraryPath(String("VESKLIBRARYSUBPATHkick.wav"))), "D:/Lib/Set1/kick.wav");
    // Only the expanded paths are normalized; the folder itself stays spelled as it was set.
    EXPECT_EQ(Std(*element->GetLibraryFolder()), "D:\\Lib\\");
    EXPECT_TRUE(element->ExpandLibraryPath(String()).IsEmpty());
}

TEST_F(VeskElementOperationsTest, ThePitchWheelPositionFollowsTheBendRanges)
{
    struct Case {
        float up, down;
        int32_t wheel;
        int32_t position;
    };
    // The expected position equals the wheel value in every row, so neither a wide range nor
    // unequal ranges may skew it: 100 with 12 up and 2 down is still 100.
    const Case cases[] = {
        {2.0f, -2.0f, 8191, 8191}, {2.0f, -2.0f, -4096, -4096},  {2.0f, -2.0f, 0, 0},
        {12.0f, -2.0f, 100, 100},  {12.0f, -2.0f, -8191, -8191}, {1.0f, -24.0f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wheel);
        // Side 1 is the UI's copy of the parameters.
        element->SetParamValue(1, String("Pitch_Bend_Up"), c.up);
        element->SetParamValue(1, String("Pitch_Bend_Down"), c.down);
        element->SetPitchWheel(c.wheel);
        EXPECT_EQ(element->GetPitchWheelPosition(), c.position);
    }
    // The host's wheel moves the position as well: full up, centre, full down (2 up, -24 down).
    element->SetParamValue(1, String("Pitch_Bend_Up"), 2.0f);
    // The two 7-bit halves form one number with its centre at 8192. 0x7F and 0x7F give 16383,
    // hence 8191; 0x40 and 0 give 8192, hence 0; 0 and 0 would give -8192, which is reported as
    // -8191 to mirror the top.
    const std::pair<uint8_t, int32_t> midi[] = {{0x7F, 8191}, {0x40, 0}, {0x00, -8191}};
    for (const auto& [msb, position] : midi) {
        Midi(0xE0, msb == 0x7F ? 0x7F : 0x00, msb);
        Block();
        EXPECT_EQ(element->GetPitchWheelPosition(), position) << int(msb);
    }
}

TEST_F(VeskElementOperationsTest, MacroNamesAreEightAndSignalTheirChanges)
{
    std::vector<std::pair<uint32_t, std::string>> changes;
    element->GetMacroNameChangedSignal().connect([&](uint32_t n, String name) { changes.emplace_back(n, Std(name)); });
    // Index 7 is the last macro and starts with the default name; 8 is the first beyond it.
    // Reading 8 gives an empty string, and setting it neither stores a name nor signals.
    EXPECT_EQ(Std(element->GetMacroName(7)), "Macro");
    EXPECT_TRUE(element->GetMacroName(8).IsEmpty());
    element->SetMacroName(7, String("Wobble"));
    element->SetMacroName(8, String("Lost"));
    EXPECT_EQ(Std(element->GetMacroName(7)), "Wobble");
    EXPECT_EQ(changes, (std::vector<std::pair<uint32_t, std::string>> {{7, "Wobble"}}));
}

TEST_F(VeskElementOperationsTest, ATimeStretchedCellAddsTheSamplesPreparedPositions)
{
    const float rate = VoiceEngineTest::kRate;
    auto clip = SampleTest::MakeClip(folder, {VoiceEngineTest::Sine(441.0, 44100, 0.5)}, uint32_t(rate), "ts.wav");
    auto sample = std::make_shared<DSP::Vesk::Sample>();
    sample->SetPitchMode(DSP::Vesk::Sample::kPitchVennicRT);
    ASSERT_TRUE(clip && sample->Build(1, clip, nullptr, rate, rate, 4.0, nullptr));
    const auto& map = sample->GetTimeMap();
    // The loop below stops before the last entry, so with fewer than two it would check nothing.
    ASSERT_GE(map.size(), 2u);
    element->SetPoolSample(1, sample);

    // Must exceed the time map's span in milliseconds, since earlier due times are found by
    // subtracting from it in unsigned arithmetic.
    const uint32_t tick = 100000;
    DSP::Vesk::PlayheadTable snapshot(32);
    DSP::Vesk::PlayheadCell stretched {tick, true, 0, true, 5000, true, true};
    // Rows are voices and columns are pools; voice 3 gets the same cell in pools 1 and 2, so only
    // the sample in pool 1 can make their results differ.
    snapshot[3][1] = stretched;
    snapshot[3][2] = stretched; // no sample in pool 2: the cell alone
    snapshot[4][0] = {tick, true, 0, true, 777, true, false};
    element->ReceivePlayheads(snapshot);

    ::PlayheadTable& display = element->GetPlayheadDisplay();
    // Each prepared position falls due at its time before the cell's; the last one
    // with the cell.
    for (size_t i = 0; i + 1 < map.size(); ++i) {
        const auto& entry = map[i];
        // Due times count back from the cell's tick by the distance to the last entry. With
        // entries at 0 and 300 ms the first is due at tick - 300, and the display is read 1 ms
        // after that.
        display.Update(tick + entry.milliseconds - map.back().milliseconds + 1);
        EXPECT_EQ(display.GetLatest(3, 1).position, int64_t(entry.clipFrame));
    }
    // Now the cell itself is due, and its own position 5000 replaces the prepared ones.
    display.Update(tick + 1);
    EXPECT_EQ(display.GetLatest(3, 1).position, 5000);
    EXPECT_EQ(display.GetLatest(3, 2).position, 5000);
    EXPECT_EQ(display.GetLatest(4, 0).position, 777);
    // Three cells are live but they belong to voices 3 and 4, so the count is 2: it goes by voice,
    // not by cell.
    EXPECT_EQ(display.CountActiveVoices(), 2u);

    // An invalid cell clears what the table holds.
    snapshot[3][1].tickValid = false;
    snapshot[3][2].tickValid = false;
    element->ReceivePlayheads(snapshot);
    display.Update(tick + 1000);
    EXPECT_FALSE(display.GetLatest(3, 1).valid);
    // Voice 3 has lost both of its cells; voice 4 was left valid in the snapshot and is the one
    // still counted.
    EXPECT_EQ(display.CountActiveVoices(), 1u);
}

} // namespace
