/*
 * Saves, restores and compares whole plugin states as the host does, mostly by carrying a chunk
 * from instance a to a second instance b. A chunk is a run of parts, each led by its 32-bit
 * length. Success has two levels: the status of the call, and the failed flag inside the record,
 * which is where a bad chunk is reported. The tests lean on Save giving the same bytes for the
 * same state, since they judge what changed by comparing saves.
 */
#include "vesk/plugin/plugin/PluginHostFixture.h"

#include "vesk/synth/element/VeskElement.h"

#include "plugincore/StateChunk.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Returns the first element that is a synthesizer, or null if there is none, which the tests
// assert before changing anything through it.
DSP::Vesk::VeskElement* Synthesizer(PluginHostFixture& host)
{
    for (const auto& [name, element] : host.Instance().GetTransform()->GetDSPSet()->GetElements())
        if (auto* synth = dynamic_cast<DSP::Vesk::VeskElement*>(element.get()))
            return synth;
    return nullptr;
}

// The chunk with the synthesizer's blob cut after its parameters: an extra-bytes length of 0.
std::vector<uint8_t> WithoutSynthesizerExtraBytes(const std::vector<uint8_t>& chunk, uint32_t elements)
{
    std::vector<StateChunk::Part> parts;
    // An empty result stands for a chunk that could not be split; the caller asserts that it is
    // not empty.
    if (!StateChunk::Split(chunk.data(), chunk.size(), elements, nullptr, parts))
        return {};
    std::vector<uint8_t> out;
    const uint8_t magic[4] = {0xDE, 0xCF, 0x0D, 0xD0};
    for (const StateChunk::Part& part : parts) {
        std::vector<uint8_t> blob(part.data, part.data + part.size);
        const auto found = std::search(blob.begin(), blob.end(), std::begin(magic), std::end(magic));
        // The four bytes before the marker are the length of the extra bytes, so the cut starts
        // there and a zero length takes its place. With the marker at offset 104, the blob is cut
        // to 100 bytes and ends up 104 long. The check keeps the cut from starting before the
        // blob, and a blob without the marker passes unchanged.
        if (found != blob.end() && found - blob.begin() >= 4) {
            blob.erase(found - 4, blob.end());
            blob.insert(blob.end(), 4, 0);
        }
        // The length is taken after the cut, so the rebuilt chunk is consistent and differs only
        // in the shortened blob.
        const auto n = static_cast<uint32_t>(blob.size());
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + 4);
        out.insert(out.end(), blob.begin(), blob.end());
    }
    return out;
}

class PluginStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(a.Create(), kPluginOk);
        ASSERT_EQ(b.Create(), kPluginOk);
    }

    PluginHostFixture a;
    PluginHostFixture b;
};

TEST_F(PluginStateTest, ASavedStateLoadsIntoAFreshInstanceAndSavesIdentically)
{
    ASSERT_GT(a.ChangeFloatParameters(), 0);
    std::vector<uint8_t> chunk = a.Save();
    ASSERT_FALSE(chunk.empty());
    // If both instances saved the same bytes from the start, the restore below would prove
    // nothing.
    ASSERT_NE(chunk, b.Save());
    EXPECT_EQ(b.State(kStateCompare, &chunk).match, 0u);
    const KvStateRecord restore = b.State(kStateRestore, &chunk);
    EXPECT_EQ(b.lastStatus, kPluginOk);
    EXPECT_EQ(restore.failed, 0);
    EXPECT_EQ(b.Save(), chunk);

    const KvStateRecord compare = b.State(kStateCompare, &chunk, 0.0f);
    EXPECT_EQ(compare.failed, 0);
    EXPECT_EQ(compare.match, 1u);
}

// A macro name, a pool or a route lives only in the synthesizer's extra bytes: a host that
// compares must learn of the change, or it never saves the project.
TEST_F(PluginStateTest, ACompareSeesAChangeOfTheExtraBytesAlone)
{
    // Both instances are fresh, so b's chunk matches a until the macro name is changed.
    std::vector<uint8_t> chunk = b.Save();
    EXPECT_EQ(a.State(kStateCompare, &chunk).match, 1u);
    DSP::Vesk::VeskElement* synth = Synthesizer(a);
    ASSERT_NE(synth, nullptr);
    synth->SetMacroName(0, String("Renamed"));
    const KvStateRecord compare = a.State(kStateCompare, &chunk);
    EXPECT_EQ(compare.failed, 0);
    EXPECT_EQ(compare.match, 0u);
    // A match with its own new save shows that the mismatch above came from the rename and not
    // from compare itself.
    std::vector<uint8_t> own = a.Save();
    EXPECT_EQ(a.State(kStateCompare, &own).match, 1u);
}

// The synthesizer's blob without extra bytes is accepted; the master gain's third slot then
// follows the gain the chunk set, so what was restored saves as a state that restores as itself.
TEST_F(PluginStateTest, AChunkWithoutTheSynthesizersExtraBytesRestoresAsItself)
{
    DSP::Vesk::VeskElement* synth = Synthesizer(a);
    ASSERT_NE(synth, nullptr);
    synth->SetParamValue(1, String("Master_Gain"), DSP::ElementParamValue(-100.0f));
    synth->SetParamValue(1, String("Master_Gain_Target2_Amount"), DSP::ElementParamValue(-1.0f));
    const auto elements = static_cast<uint32_t>(a.Instance().GetTransform()->GetDSPSet()->GetElements().size());
    // Splitting needs the number of elements, because the chunk is read as a known number of
    // parts.
    std::vector<uint8_t> cut = WithoutSynthesizerExtraBytes(a.Save(), elements);
    ASSERT_FALSE(cut.empty());
    ASSERT_EQ(b.State(kStateRestore, &cut).failed, 0);
    std::vector<uint8_t> restored = b.Save();
    // Restores b from its own save; a value that was adjusted only on loading would make the
    // second save differ.
    ASSERT_EQ(b.State(kStateRestore, &restored).failed, 0);
    EXPECT_EQ(b.Save(), restored);
    const DSP::ElementParamValue slot = Synthesizer(b)->GetParamValue(1, String("Master_Gain_Target2_Amount"));
    // The gain of -100 read as decibels is 10^(-100/20) = 1e-5, and divided by 1.99526231 it gives
    // about -5.01e-6. That is far from the -1 set in a, so the slot was derived from the gain and
    // not taken over from the chunk.
    EXPECT_NEAR(std::get<float>(slot), -1e-5f / 1.99526231f, 1e-9f);
}

TEST_F(PluginStateTest, TheStateSurvivesAFormatChange)
{
    ASSERT_GT(a.ChangeFloatParameters(), 0);
    const std::vector<uint8_t> before = a.Save();
    KvFormatRecord format {48000.0f, 1};
    ASSERT_EQ(PluginHostFixture::Call(17, 1, a.slot, &format), kPluginOk);
    EXPECT_EQ(a.Save(), before);
}

TEST_F(PluginStateTest, AWriteMustFillTheBufferExactly)
{
    const uint32_t size = a.State(kStateSize).size;
    // One byte too few and one too many are both refused, by either kind of write.
    for (uint32_t bytes : {size - 1, size + 1}) {
        std::vector<uint8_t> buffer(bytes);
        EXPECT_EQ(a.State(kStateWriteFull, &buffer).failed, 1) << bytes;
        EXPECT_EQ(a.State(kStateWrite, &buffer).failed, 1) << bytes;
    }
}

TEST_F(PluginStateTest, ABrokenChunkFailsAndChangesNothing)
{
    ASSERT_GT(a.ChangeFloatParameters(), 0);
    const std::vector<uint8_t> good = a.Save();
    const std::vector<uint8_t> current = b.Save();
    ASSERT_GE(good.size(), 8u);

    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<uint8_t> firstPastEnd = good;
    // The first length claims the size of the whole chunk, but its own four bytes are already used
    // up. In a chunk of 100 bytes only 96 are left for a part of 100.
    const uint32_t huge = static_cast<uint32_t>(good.size());
    std::memcpy(firstPastEnd.data(), &huge, 4);
    std::vector<uint8_t> empty;
    const std::pair<const char*, std::vector<uint8_t>*> cases[] = {{"truncated", &truncated},
                                                                   {"trailing byte", &trailing},
                                                                   {"first length past the end", &firstPastEnd},
                                                                   {"empty", &empty}};
    for (const auto& [name, chunk] : cases) {
        // Kept to show that a failed restore does not alter the host's buffer either.
        std::vector<uint8_t> copy = *chunk;
        const KvStateRecord restore = b.State(kStateRestore, chunk);
        EXPECT_EQ(b.lastStatus, kPluginOk) << name;
        EXPECT_EQ(restore.failed, 1) << name;
        EXPECT_EQ(*chunk, copy) << name;
        EXPECT_EQ(b.Save(), current) << name;
        EXPECT_EQ(b.State(kStateCompare, chunk).failed, 1) << name;
    }
}

TEST_F(PluginStateTest, RecordErrors)
{
    KvStateRecord record {};
    record.subOperation = kStateRestore;
    record.size = 16;
    record.data = nullptr;
    EXPECT_EQ(PluginHostFixture::Call(31, 1, a.slot, &record), kPluginNoRecord);

    // An unknown sub-operation is refused by status, with the record untouched: size keeps its 99
    // and failed stays 0.
    KvStateRecord unknown {};
    unknown.subOperation = 7;
    unknown.size = 99;
    EXPECT_EQ(PluginHostFixture::Call(31, 1, a.slot, &unknown), kPluginUnsupported);
    EXPECT_EQ(unknown.size, 99u);
    EXPECT_EQ(unknown.failed, 0);

    // The flag is the host's to clear.
    std::vector<uint8_t> tiny(3);
    // Three bytes cannot even hold the first length, so this restore fails and sets the flag. The
    // same record is then used again with a valid chunk, and failed stays 1. A caller that reuses
    // a record must therefore clear the flag itself to learn how the next call went.
    KvStateRecord failing {};
    failing.subOperation = kStateRestore;
    failing.size = 3;
    failing.data = tiny.data();
    PluginHostFixture::Call(31, 1, a.slot, &failing);
    ASSERT_EQ(failing.failed, 1);
    std::vector<uint8_t> chunk = a.Save();
    failing.size = static_cast<uint32_t>(chunk.size());
    failing.data = chunk.data();
    PluginHostFixture::Call(31, 1, a.slot, &failing);
    EXPECT_EQ(failing.failed, 1);
}

// Two writes of an unchanged state must agree byte for byte. Any byte that varied between writes
// would break the tests above that compare saves.
TEST_F(PluginStateTest, TheMeasuredBytesAreTheOnesWritten)
{
    const uint32_t size = a.State(kStateSize).size;
    std::vector<uint8_t> first(size);
    ASSERT_EQ(a.State(kStateWriteFull, &first).failed, 0);
    std::vector<uint8_t> second(size);
    ASSERT_EQ(a.State(kStateWriteFull, &second).failed, 0);
    EXPECT_EQ(first, second);
}

} // namespace
