/*
 * Exercises how an element restores one sample pool from its stored bytes. A StoredPool goes
 * through Write into little-endian bytes, the fixture's Read hands these to ReadPoolState, and the
 * checks look at the element's mirror (its getters) and at the record in data->pools that the
 * engine side uses. A read looks for the file, loads it, applies selection and loop frames and
 * builds a sample; a file it can't take leaves the pool waiting instead. While the host counts as
 * running, changes reach the record only through ExecutePendingCommands, so a test that checks the
 * record then has to run that first.
 */
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "frameworks/zoriduz/audio/SampleBytes.h"

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/element/ReferenceElementHost.h"
#include "dsp/selection/Region.h"

#include "zoriduz/audio/Clip.h"

#include "kvbase/util/io/ByteStream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace {

using DSP::Vesk::Sample;
using FileTestSupport::ScratchFolder;
using FileTestSupport::Std;

// The defaults give a complete stream: no selection, and both loop frames written as 0. Passing
// nullopt for a frame leaves it out of the bytes, which is how a stream that ends early is made.
struct StoredPool {
    StoredPool(String p, std::optional<DSP::Region> s = std::nullopt, std::optional<uint64_t> start = 0,
               std::optional<uint64_t> end = 0)
        : path(p), selection(std::move(s)), loopStart(start), loopEnd(end)
    {
    }
    String path;
    std::optional<DSP::Region> selection;
    std::optional<uint64_t> loopStart;
    std::optional<uint64_t> loopEnd;
};

// The pool's stored form; missing loop frames leave the stream short.
std::vector<uint8_t> Write(const StoredPool& pool, bool sampleOnly = false)
{
    Util::ByteStream stream;
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    stream.WriteString(pool.path);
    if (!sampleOnly) {
        // The flag goes ahead of the selection so that the reader knows whether one follows.
        stream << bool(pool.selection);
        if (pool.selection)
            pool.selection->Write(stream);
        // Nothing in the bytes marks a missing frame. Leave out the end or both: an end written
        // without a start would be read as the start.
        if (pool.loopStart)
            stream << *pool.loopStart;
        if (pool.loopEnd)
            stream << *pool.loopEnd;
    }
    return stream.GetBytes();
}

class VeskElementPoolStateTest : public ::testing::Test {
protected:
    // The element takes the host's address and shares data, so both are declared ahead of it and
    // exist first. The link from data back to the element can only be set once the element is
    // made.
    VeskElementPoolStateTest()
        : data(std::make_shared<DSP::Vesk::SynthData>()),
          element(std::make_shared<DSP::Vesk::VeskElement>(&host, 44100.0f, 1, data))
    {
        data->vesk = element;
    }

    // Writes one channel of constant 0.25 at 44100 Hz, the rate the element runs at, and returns
    // the path. Parent folders are made first, so a name may hold subfolders.
    String Wav(const std::string& name, uint32_t frames = 1000)
    {
        std::filesystem::create_directories(std::filesystem::path(folder.Std(name)).parent_path());
        return SampleTest::WriteWav(folder, name, {std::vector<float>(frames, 0.25f)}, 44100);
    }
    String Folder(const std::string& name) { return String((folder.Std(name) + "/").c_str()); }
    // A true result means the stream held what the form needs, not that a file was loaded: a
    // missing file gives true as well. The byte order must match the one set in Write.
    bool Read(const StoredPool& pool, uint32_t n = 1, bool sampleOnly = false)
    {
        Util::ByteStream stream(Write(pool, sampleOnly));
        stream.SetByteOrder(Util::DataStream::LittleEndian);
        return element->ReadPoolState(stream, n, sampleOnly);
    }
    // A pool without a file has a null path, which comes out here as an empty string.
    String MirrorPath(uint32_t n = 1)
    {
        const auto path = element->GetPoolFilePath(n);
        return path ? *path : String();
    }

    ScratchFolder folder;
    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::SynthData> data;
    std::shared_ptr<DSP::Vesk::VeskElement> element;
};

// The element and pool 1 are reused from case to case, so each read also has to replace what the
// case before it loaded.
TEST_F(VeskElementPoolStateTest, FindsTheFileInTheLibraryFirst)
{
    // The two snare files have the same name and differ only in their folder, so the path the pool
    // ends up with tells which one was picked. With the library set, lib/snare.wav is found
    // although the sub path is Set1, which holds no snare.
    Wav("lib/Set1/kick.wav");
    Wav("lib/snare.wav");
    Wav("elsewhere/snare.wav");
    const std::string elsewhere = folder.Std("elsewhere");
    struct Case {
        const char* name;
        std::string stored;
        bool withLibrary;
        std::string found;
    };
    const Case cases[] = {
        {"placeholders", "VESKLIBRARY/SUBPATH/kick.wav", true, "lib/Set1/kick.wav"},
        {"library before the path's own folder", elsewhere + "//snare.wav", true, "lib/snare.wav"},
        {"the path's own folder, its double slash cleaned", elsewhere + "//snare.wav", false, "elsewhere/snare.wav"},
        {"three slashes and more become one", elsewhere + "///snare.wav", false, "elsewhere/snare.wav"},
        {"runs of slashes anywhere", "/" + elsewhere + "/////snare.wav", false, "elsewhere/snare.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        element->SetLibraryFolder(c.withLibrary ? checked_value<String>(Folder("lib")) : checked_value<String>());
        // The sub path ends in a backslash, yet the path found is lib/Set1/kick.wav, with plain
        // slashes.
        element->SetLibrarySubPath(c.withLibrary ? checked_value<String>(String("Set1\\")) : checked_value<String>());
        EXPECT_TRUE(Read({String(c.stored.c_str())}));
        EXPECT_EQ(Std(MirrorPath()), folder.Std(c.found));
        ASSERT_TRUE(element->GetPoolClip(1));
        EXPECT_EQ(element->GetPoolClip(1)->GetFrameCount(), 1000u);
        EXPECT_FALSE(element->IsPoolAwaitingClip(1));
        ASSERT_TRUE(element->GetPoolSample(1));
        EXPECT_TRUE(element->GetPoolSample(1)->IsBuilt());
        // The host is not running here, so the record has the sample without a call to
        // ExecutePendingCommands.
        EXPECT_EQ(data->pools[1].sample, element->GetPoolSample(1));
    }
}

// Opening a FIFO for reading blocks until somebody writes to it, so the kind of file has to be
// checked before it is opened; otherwise this test would hang. The folder has a sample's
// extension, so the name alone can't decide either.
TEST_F(VeskElementPoolStateTest, AFileThatIsNotThereOrNotARegularFileLeavesThePoolWaiting)
{
    const std::string fifo = folder.Std("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(folder.Std("dir.wav"));
    for (const std::string& path : {folder.Std("missing.wav"), fifo, folder.Std("dir.wav")}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(Read({String(path.c_str())}));
        EXPECT_FALSE(element->GetPoolClip(1));
        EXPECT_FALSE(element->GetPoolSample(1));
        EXPECT_TRUE(element->IsPoolAwaitingClip(1));
        // The path is kept while the pool waits, so that a later read or save still knows the
        // file.
        EXPECT_EQ(Std(MirrorPath()), path);
    }
}

// The pools take "AIFC" from the extension only: a compressed-form header alone is
// not a sample file they know, whatever the decoder could make of it.
TEST_F(VeskElementPoolStateTest, AnAifcHeaderAloneIsNotASampleFile)
{
    using namespace SampleBytes;
    // Builds a whole file in memory: one channel, four 16-bit frames at 44100 Hz, each 0x2000, a
    // quarter of full scale. The AIFC form also needs a compression type and name in its COMM
    // chunk, here "NONE" and an empty name.
    auto form = [](const char* type) {
        Bytes common = Common(1, 4, 16, 44100);
        if (std::string(type) == "AIFC")
            common.Text("NONE").Be(0, 2);
        Bytes sound = Bytes {}.Be(0, 4).Be(0, 4).Be(0x2000, 2).Be(0x2000, 2).Be(0x2000, 2).Be(0x2000, 2);
        return Form(type, Bytes {}.FormChunk("COMM", common).FormChunk("SSND", sound));
    };
    struct Case {
        const char* name;
        const char* form;
        bool loaded;
    };
    // The AIFC form loads under .aif and .aiff but not under .aifc or .bin, while the AIFF form
    // loads under .aifc and .bin too.
    const Case cases[] = {
        {"a.aifc", "AIFC", false}, {"b.bin", "AIFC", false}, {"c.aif", "AIFC", true},
        {"d.aiff", "AIFC", true},  {"e.aifc", "AIFF", true}, {"f.bin", "AIFF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String path = Write(folder, c.name, form(c.form));
        EXPECT_TRUE(Read({path}));
        EXPECT_EQ(element->GetPoolClip(1) != nullptr, c.loaded);
        EXPECT_EQ(element->IsPoolAwaitingClip(1), !c.loaded);
        // The preview loader has to accept and refuse the same files as the pool.
        EXPECT_EQ(Sample::SampleFromFile(path, 44100.0f, 44100.0f, 4.0)->IsValid(), c.loaded) << "as a preview";
    }
}

// A path kept for a file that is not there yet comes out of one read as it comes
// out of every later one: all its runs of slashes are one slash.
TEST_F(VeskElementPoolStateTest, AWaitingPathIsTheSameAfterEveryRead)
{
    for (const char* slashes : {"//", "///", "////", "/////"}) {
        SCOPED_TRACE(slashes);
        EXPECT_TRUE(Read({String((folder.Std("a") + slashes + "gone.wav").c_str())}));
        // The cleaned path is stored and read again, as a save and reload would do; a second pass
        // must not change it further.
        const String once = MirrorPath();
        EXPECT_EQ(Std(once), folder.Std("a") + "/gone.wav");
        EXPECT_TRUE(Read({once}));
        EXPECT_EQ(MirrorPath(), once);
    }
}

// Both reads carry the same bytes. An unchanged path is therefore no reason to skip the work as
// long as the pool has no clip.
TEST_F(VeskElementPoolStateTest, APoolStillWaitingTakesItsFileOnceItIsThere)
{
    const String path = folder.Str("late.wav");
    EXPECT_TRUE(Read({path}));
    EXPECT_TRUE(element->IsPoolAwaitingClip(1));
    Wav("late.wav");
    EXPECT_TRUE(Read({path}));
    EXPECT_TRUE(element->GetPoolClip(1));
    EXPECT_EQ(data->pools[1].clip, element->GetPoolClip(1));
    EXPECT_FALSE(element->IsPoolAwaitingClip(1));
}

TEST_F(VeskElementPoolStateTest, AnUnchangedPoolKeepsItsClipAndSample)
{
    const String path = Wav("kick.wav");
    const DSP::Region region(0.0, 500.0, 0.0, 10000.0, 0.0f);
    ASSERT_TRUE(Read({path, region, 10, 900}));
    const auto clip = element->GetPoolClip(1);
    const auto sample = element->GetPoolSample(1);
    ASSERT_TRUE(clip && sample);
    EXPECT_EQ(*element->GetPoolSelection(1), region);

    // A command posted now would swap these out of the record when the engine runs.
    host.SetForcedRunning(true);
    // The marker stands in the record where the real path was. Had the read posted a path command,
    // running the commands below would overwrite it, so finding it still there shows that none was
    // posted.
    auto marker = std::make_shared<const String>("marker");
    data->pools[1].filePath = marker;
    // A separate object with equal values: the selection has to be compared by value, not by
    // identity.
    const DSP::Region same(0.0, 500.0, 0.0, 10000.0, 0.0f);
    ASSERT_TRUE(Read({path, same, 20, 800}));
    element->ExecutePendingCommands();
    element->ServiceUICommands();
    EXPECT_EQ(element->GetPoolClip(1), clip);
    EXPECT_EQ(element->GetPoolSample(1), sample);
    EXPECT_EQ(data->pools[1].filePath, marker);
    // Loop frames are applied even when clip, selection and sample stay as they are.
    EXPECT_EQ(data->pools[1].loopStartFrame, 20u);
    EXPECT_EQ(element->GetPendingSampleUpdates(), 0);

    // A new selection over the same clip builds a new sample.
    ASSERT_TRUE(Read({path, DSP::Region(0.0, 300.0, 0.0, 10000.0, 0.0f), 20, 800}));
    element->ExecutePendingCommands();
    element->ServiceUICommands();
    EXPECT_EQ(element->GetPoolClip(1), clip);
    EXPECT_NE(element->GetPoolSample(1), sample);
    EXPECT_EQ(data->pools[1].sample, element->GetPoolSample(1));
}

// This form stores the path alone, so the loop comes from the clip: 1000 frames give 0 to 999, the
// end being the last frame itself.
TEST_F(VeskElementPoolStateTest, TheSampleOnlyFormLoopsTheWholeClip)
{
    const String path = Wav("one.wav", 1000);
    EXPECT_TRUE(Read({path}, 2, true));
    EXPECT_EQ(element->GetPoolLoopStartFrame(2), 0u);
    EXPECT_EQ(element->GetPoolLoopEndFrame(2), 999u);
    ASSERT_TRUE(element->GetPoolSample(2));
    EXPECT_FALSE(element->GetPoolSelection(2));
}

// Values are applied as they are read, and the sample is built only after both loop frames. With
// the end missing, path, clip and start 123 are in place, the end is still 0 and there is no
// sample.
TEST_F(VeskElementPoolStateTest, AStreamShortOfALoopFrameFailsAndKeepsWhatWasApplied)
{
    const String path = Wav("kick.wav");
    EXPECT_FALSE(Read({path, std::nullopt, 123, std::nullopt}));
    EXPECT_EQ(Std(MirrorPath()), Std(path));
    EXPECT_TRUE(element->GetPoolClip(1));
    EXPECT_EQ(element->GetPoolLoopStartFrame(1), 123u);
    EXPECT_EQ(element->GetPoolLoopEndFrame(1), 0u);
    EXPECT_FALSE(element->GetPoolSample(1));

    EXPECT_FALSE(Read({path, std::nullopt, std::nullopt, std::nullopt}, 2));
    EXPECT_EQ(element->GetPoolLoopStartFrame(2), 0u);
    // A selection cut short fails too.
    std::vector<uint8_t> bytes = Write({path, DSP::Region(0.0, 10.0, 0.0, 10.0, 0.0f)});
    // The two loop frames at the end take 8 bytes each, 16 in all. Cutting 30 removes them and
    // reaches 14 bytes into the selection before them.
    bytes.resize(bytes.size() - 30);
    Util::ByteStream shortStream(std::move(bytes));
    shortStream.SetByteOrder(Util::DataStream::LittleEndian);
    EXPECT_FALSE(element->ReadPoolState(shortStream, 3, false));
}

// Mode 1000 reads the stream and changes nothing. Mode 1001 changes the mirrored path and
// selection but leaves clip, sample and the record's path. Both depend on the second argument
// being true.
TEST_F(VeskElementPoolStateTest, LoadModesReadWithoutApplyingOrIntoTheMirrorsOnly)
{
    const String kept = Wav("kept.wav");
    const String other = Wav("other.wav");
    ASSERT_TRUE(Read({kept, std::nullopt, 1, 2}));
    const auto clip = element->GetPoolClip(1);
    const auto sample = element->GetPoolSample(1);

    element->SetLoadMode(1000, true);
    EXPECT_TRUE(Read({other, DSP::Region(0.0, 10.0, 0.0, 10.0, 0.0f), 5, 6}));
    EXPECT_EQ(Std(MirrorPath()), Std(kept));
    EXPECT_EQ(element->GetPoolClip(1), clip);
    EXPECT_EQ(element->GetPoolSample(1), sample);
    EXPECT_EQ(element->GetPoolLoopEndFrame(1), 2u);
    EXPECT_FALSE(element->GetPoolSelection(1));

    element->SetLoadMode(1001, true);
    const DSP::Region region(0.0, 10.0, 0.0, 10.0, 0.0f);
    EXPECT_TRUE(Read({other, region, 5, 6}));
    EXPECT_EQ(Std(MirrorPath()), Std(other));
    ASSERT_TRUE(element->GetPoolSelection(1));
    EXPECT_EQ(*element->GetPoolSelection(1), region);
    EXPECT_EQ(element->GetPoolClip(1), clip);
    EXPECT_EQ(element->GetPoolSample(1), sample);
    // With the host idle a posted path would have reached the record at once, so the old path here
    // shows that the mirror alone was changed.
    EXPECT_EQ(data->pools[1].filePath ? Std(*data->pools[1].filePath) : "", Std(kept));

    // The same modes do nothing special while no load runs.
    element->SetLoadMode(1000, false);
    EXPECT_TRUE(Read({Wav("third.wav"), std::nullopt, 5, 6}));
    EXPECT_NE(element->GetPoolClip(1), clip);
    EXPECT_EQ(element->GetPoolLoopEndFrame(1), 6u);
}

// An empty path is a valid state, not a failure: the read succeeds and the pool does not wait for
// a file.
TEST_F(VeskElementPoolStateTest, AnEmptyPathEmptiesThePool)
{
    ASSERT_TRUE(Read({Wav("kick.wav")}));
    EXPECT_TRUE(Read({String()}));
    EXPECT_FALSE(element->GetPoolClip(1));
    EXPECT_FALSE(element->GetPoolFilePath(1));
    EXPECT_FALSE(element->GetPoolSample(1));
    EXPECT_FALSE(element->IsPoolAwaitingClip(1));
}

TEST_F(VeskElementPoolStateTest, CancellingAPendingLoadForgetsOnlyAFileWithoutAClip)
{
    EXPECT_TRUE(Read({folder.Str("missing.wav")}, 1));
    EXPECT_TRUE(Read({Wav("kick.wav")}, 2));
    // Loading the clip ended the wait, so the flag is set again by hand to get a pool that waits
    // and has a clip.
    element->SetPoolAwaitingClip(2, true);
    // Pool 1 has a path without a clip and loses it, pool 2 has a clip and keeps both path and
    // flag, and 4 lies past the last pool.
    for (uint32_t n : {1u, 2u, 4u})
        element->CancelPendingPoolLoad(n);
    EXPECT_FALSE(element->GetPoolFilePath(1));
    EXPECT_FALSE(element->IsPoolAwaitingClip(1));
    EXPECT_TRUE(element->GetPoolFilePath(2));
    EXPECT_TRUE(element->IsPoolAwaitingClip(2));
}

} // namespace
