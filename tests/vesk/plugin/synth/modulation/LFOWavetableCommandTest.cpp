/*
 * Exercises the command that swaps the wavetable and random flag of one LFO in several source sets
 * at once. Targets() passes raw pointers to three sets, and ExecuteOnProcessing runs directly on
 * the test thread. The command keeps the tables it replaces, so an old table lives until the
 * command itself is destroyed, and the lifetime checks depend on that.
 */
#include "vesk/synth/modulation/LFOWavetableCommand.h"

#include "vesk/instrument/LFOGen.h"
#include "vesk/plugin/instrument/WavetableTestSupport.h"
#include "vesk/synth/modulation/ModulationSources.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace DSP::Vesk;

std::shared_ptr<Instrument::Wavetable> Table()
{
    return WavetableTest::Make(4, 1, 48000.0f, [](uint32_t, uint32_t i) { return float(i); });
}

struct Holders {
    // The global sources and two voices' sources.
    std::vector<std::unique_ptr<ModulationSources>> sets;
    Holders()
    {
        for (int i = 0; i < 3; ++i)
            sets.push_back(std::make_unique<ModulationSources>(48000.0f, 32u, nullptr, nullptr));
    }
    std::vector<ModulationSources*> Targets() const
    {
        std::vector<ModulationSources*> targets;
        for (const auto& set : sets)
            targets.push_back(set.get());
        return targets;
    }
    // The command dies on return and releases whatever it replaced, so a test that looks at
    // replaced tables has to keep its own command.
    void Run(uint32_t lfo, std::shared_ptr<Instrument::Wavetable> table, bool flag)
    {
        LFOWavetableCommand command(Targets(), lfo, std::move(table), flag);
        EXPECT_FALSE(command.ExecuteOnProcessing());
    }
};

TEST(LFOWavetableCommandTest, InstallsIntoEveryHolderAndTakesTheOldTablesAlong)
{
    Holders h;
    auto first = Table();
    h.Run(2, first, true);
    for (const auto& set : h.sets) {
        EXPECT_EQ(set->GetLFO(2)->GetWavetable(), first);
        EXPECT_TRUE(set->GetLFO(2)->IsRandom());
        EXPECT_NE(set->GetLFO(1)->GetWavetable(), first);
    }

    std::weak_ptr<Instrument::Wavetable> old = first;
    // From here the three LFOs are the table's last owners; the weak pointer watches it without
    // keeping it alive.
    first.reset();
    auto second = Table();
    auto command = std::make_unique<LFOWavetableCommand>(h.Targets(), 2, second, false);
    command->ExecuteOnProcessing();
    for (const auto& set : h.sets) {
        EXPECT_EQ(set->GetLFO(2)->GetWavetable(), second);
        EXPECT_FALSE(set->GetLFO(2)->IsRandom());
    }
    // Only the command still holds the replaced table; it goes when the command dies.
    ASSERT_FALSE(old.expired());
    // One entry per holder, although all three had the same table.
    EXPECT_EQ(command->GetReplaced().size(), 3u);
    EXPECT_EQ(command->GetReplaced()[0], old.lock());
    command.reset();
    EXPECT_TRUE(old.expired());
}

TEST(LFOWavetableCommandTest, NoTableClearsTheLFOAndItsFlag)
{
    Holders h;
    h.Run(0, Table(), true);
    // The flag is passed as true but must read false afterwards: without a table it is dropped.
    h.Run(0, nullptr, true);
    for (const auto& set : h.sets) {
        EXPECT_FALSE(set->GetLFO(0)->HasWavetable());
        EXPECT_EQ(set->GetLFO(0)->GetWavetable(), nullptr);
        EXPECT_FALSE(set->GetLFO(0)->IsRandom());
    }
}

TEST(LFOWavetableCommandTest, LaterChangesWin)
{
    Holders h;
    auto a = Table();
    auto b = Table();
    LFOWavetableCommand first(h.Targets(), 4, a, false);
    LFOWavetableCommand second(h.Targets(), 4, b, true);
    first.ExecuteOnProcessing();
    second.ExecuteOnProcessing();
    EXPECT_EQ(h.sets[1]->GetLFO(4)->GetWavetable(), b);
    EXPECT_TRUE(h.sets[1]->GetLFO(4)->IsRandom());
}

} // namespace
