/*
 * Checks a bank of envelopes and LFOs through its control calls and its output buffers. The tests
 * drive a bank made by MakeBank in the order a voice would: Trigger or Release with a sample
 * offset, then a render call per source, then a look at the buffer or at the envelope's note
 * position.
 */
#include "vesk/synth/modulation/ModulationSources.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using DSP::Vesk::ModulationSources;

std::unique_ptr<ModulationSources> MakeBank()
{
    return std::make_unique<ModulationSources>(48000.0f, 32u, nullptr, nullptr);
}

TEST(ModulationSources, APendingStartKeepsTheIdleValueBeforeTheOffset)
{
    for (bool inverted : {false, true}) {
        auto bank = MakeBank();
        for (uint32_t i = 0; i < ModulationSources::kCount; ++i) {
            bank->GetEnvelope(i)->SetAttackTime(1000.0f);
            bank->GetEnvelope(i)->SetInverted(inverted);
        }
        // The offset falls inside the first chunk of 32, so samples 0 to 19 stay idle and 20 to 31
        // are the first twelve of the attack.
        bank->Trigger(20);
        bank->RenderEnvelope(2, 32);
        const auto& out = bank->GetEnvelopeOutput(2)->values;
        const float idle = inverted ? 1.0f : 0.0f;
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(out[size_t(i)], idle) << i;
        // Twelve rendered samples, from the start of the attack.
        EXPECT_EQ(bank->GetEnvelope(2)->GetEngine().GetNotePosition(), 12u);
        EXPECT_NE(out[31], idle);
        // The offset was used up by the first chunk, so this one renders in full: 12 + 32 = 44.
        bank->RenderEnvelope(2, 32);
        EXPECT_EQ(bank->GetEnvelope(2)->GetEngine().GetNotePosition(), 44u);
    }
}

TEST(ModulationSources, TriggerAtZeroStartsAtOnceAndReleaseClosesEveryGate)
{
    auto bank = MakeBank();
    EXPECT_FALSE(bank->AnyEnvelopeActive());
    bank->Trigger(0);
    bank->RenderEnvelope(0, 32);
    EXPECT_EQ(bank->GetEnvelope(0)->GetEngine().GetNotePosition(), 32u);
    EXPECT_TRUE(bank->AnyEnvelopeActive());
    bank->Trigger(10);
    bank->Release(10); // the pending start goes with it
    for (uint32_t i = 0; i < ModulationSources::kCount; ++i)
        EXPECT_FALSE(bank->GetEnvelope(i)->GetGate());
    // Release of 200 ms: idle once every envelope has rendered through it.
    for (int chunk = 0; chunk < 400; ++chunk)
        for (uint32_t i = 0; i < ModulationSources::kCount; ++i)
            bank->RenderEnvelope(i, 32);
    // 400 chunks of 32 are 12800 samples, more than the 9600 that 200 ms take at 48000 Hz.
    EXPECT_FALSE(bank->AnyEnvelopeActive());
    bank->Trigger(0);
    bank->Reset();
    EXPECT_FALSE(bank->AnyEnvelopeActive());
}

TEST(ModulationSources, BuffersAreOneChunkAndAlwaysWritten)
{
    auto bank = MakeBank();
    for (uint32_t i = 0; i < ModulationSources::kCount; ++i) {
        for (const auto& buffer : {bank->GetLFOOutput(i), bank->GetEnvelopeOutput(i)}) {
            EXPECT_EQ(buffer->values.size(), 32u);
            EXPECT_TRUE(buffer->valid);
        }
    }
    bank->Trigger(0);
    bank->RenderLFO(1, 32);
    EXPECT_TRUE(bank->GetLFOOutput(1)->valid);
}

TEST(ModulationSources, BanksMadeTogetherSeedTheirLfosApart)
{
    auto first = MakeBank();
    auto second = MakeBank();
    std::set<uint32_t> seeds;
    for (const auto* bank : {first.get(), second.get()})
        for (uint32_t i = 0; i < ModulationSources::kCount; ++i)
            seeds.insert(bank->GetSeed(i));
    // The set drops duplicates, so the size matches only if no two LFOs share a seed, within a
    // bank or across both.
    EXPECT_EQ(seeds.size(), 2 * ModulationSources::kCount);
}

} // namespace
