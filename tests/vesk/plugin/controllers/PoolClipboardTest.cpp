/*
 * Copies pools and pastes them through a clipboard held in memory, then compares parameters,
 * routings, file paths and display ranges. SetUp installs the fake clipboard before the editor is
 * built and TearDown takes it out again. Held reaches the very bytes a copy left, so a test can
 * inspect them or put others in their place before a paste. For refused pastes, State and Steps
 * are taken before and after, since neither the element's state nor the undo history may move.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/display/FreqScale.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "kvbase/util/Clipboard.h"
#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/params/FloatParam.h"

#include <algorithm>
#include <map>

namespace {

using Bytes = std::vector<uint8_t>;

// A clipboard that holds what it is given, or refuses more than a limit as a window system
// with a size cap does.
class FakeClipboard : public Util::Clipboard::Backend {
public:
    unsigned RegisterFormat(const String& name) override
    {
        const std::string key = name.ToLower().CStr();
        // The size is read before the insertion, so the first name gets 0xC000 and the next
        // 0xC001. A name already known keeps its number, and lowering the key makes spellings that
        // differ only in case one format.
        auto [it, added] = formats.emplace(key, unsigned(formats.size() + 0xC000));
        return it->second;
    }
    bool IsFormatAvailable(unsigned format) override { return data.count(format) != 0; }
    bool Open(Util::Clipboard::OwnerWindow) override { return true; }
    void Close() override {}
    bool Empty() override
    {
        data.clear();
        return true;
    }
    // A format that was never set gives an empty span. Otherwise the span looks into the stored
    // vector, so it is valid only until that format is set again or the clipboard is emptied.
    std::span<const uint8_t> GetData(unsigned format) override
    {
        auto found = data.find(format);
        return found == data.end() ? std::span<const uint8_t>() : std::span<const uint8_t>(found->second);
    }
    bool SetData(unsigned format, std::span<const uint8_t> bytes) override
    {
        // Data of exactly the limit is still taken. A refusal leaves what the format held before.
        if (bytes.size() > limit)
            return false;
        data[format].assign(bytes.begin(), bytes.end());
        return true;
    }
    std::map<std::string, unsigned> formats;
    std::map<unsigned, Bytes> data;
    // The largest size_t, so nothing is refused until a test lowers it.
    size_t limit = size_t(-1);
};

class PoolClipboardTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // Deleted before Build so that the editor is built without a stored value for this
        // setting.
        store.DeleteValue(String("RootNoteUpdateMode"));
        Util::Clipboard::SetBackend(&clipboard);
        Build();
        undo = Controller().GetUndoRedoController().get();
        // This first entry is why a test that has pasted nothing expects a history of one step and
        // not zero.
        undo->PushInitialState();
    }
    void TearDown() override
    {
        // The backend is a plain pointer to a member of this fixture, so it has to be withdrawn
        // before the fixture is destroyed.
        Util::Clipboard::SetBackend(nullptr);
        Fixture::TearDown();
    }
    void Load(uint32_t pool, const char* name)
    {
        const String path = SampleTest::WriteWav(folder, name, {std::vector<float>(4410, 0.25f)}, 44100);
        Controller().GetSynthController(pool, true)->LoadSampleFile(path, pool);
        // A failed assertion in a helper returns from the helper only; the test that called it
        // goes on, already marked as failed.
        ASSERT_NE(Element().GetPoolFilePath(pool), nullptr);
    }
    Controller::FloatParam& Float(const char* pattern, uint32_t pool)
    {
        // The pool number replaces %1, so "Pool%1_Gain" with 2 finds Pool2_Gain. The result is
        // dereferenced unchecked, so the name must exist.
        return *Element().GetFloatController(String(pattern).ArgUInt(pool));
    }
    Bytes State()
    {
        Util::ByteStream stream;
        Element().WriteState(stream);
        return stream.GetBytes();
    }
    size_t Steps() const { return undo->GetHistory().size(); }
    // Indexing the map creates an empty entry when the format holds nothing, and from then on the
    // format counts as available. A test that needs a missing format must therefore paste before
    // it calls this.
    Bytes& Held(int32_t kind) { return clipboard.data[Controller().GetClipboardFormat(kind)]; }

    FakeClipboard clipboard;
    FileTestSupport::ScratchFolder folder;
    UI::UndoRedoController* undo = nullptr;
};

TEST_F(PoolClipboardTest, TheFourFormatsAreRegisteredByNameOnFirstUse)
{
    // Kinds run from 0 to 3. A number outside them gives 0 and registers nothing, as the empty map
    // below confirms.
    EXPECT_EQ(Controller().GetClipboardFormat(4), 0u);
    EXPECT_EQ(Controller().GetClipboardFormat(-1), 0u);
    EXPECT_TRUE(clipboard.formats.empty());
    EXPECT_EQ(Controller().GetClipboardFormat(2), Controller().GetClipboardFormat(2));
    EXPECT_EQ(clipboard.formats.size(), 1u);
    for (int32_t kind = 0; kind < 4; ++kind)
        Controller().GetClipboardFormat(kind);
    std::vector<std::string> names;
    // The map walks its keys in sorted order, so the expected names are alphabetical and not in
    // the order of their kinds. They are in lower case because the fake lowers them.
    for (const auto& [name, id] : clipboard.formats)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string> {"tolvane vesk all", "tolvane vesk params", "tolvane vesk sample",
                                                "tolvane vesk selection"}));
}

TEST_F(PoolClipboardTest, ASamplePasteTakesTheFileAndRootNoteAlone)
{
    Load(2, "two.wav");
    Float("Pool%1_Root_MIDI", 2).SetValue(67.0f);
    // Gain and start offset are moved off zero on the source, so carrying either along would show
    // on pool 0, where both must still read zero.
    Float("Pool%1_Gain", 2).SetValue(-12.0f);
    Float("Pool%1_Start_Offset", 2).SetValue(100.0f);
    ASSERT_TRUE(Controller().CopySampleToClipboard(nullptr, 2, true));
    const size_t steps = Steps();
    ASSERT_TRUE(Controller().PasteSampleFromClipboard(nullptr, 0, true));
    EXPECT_EQ(*Element().GetPoolFilePath(0), *Element().GetPoolFilePath(2));
    EXPECT_FLOAT_EQ(Float("Pool%1_Root_MIDI", 0).GetValue(), 67.0f);
    EXPECT_FLOAT_EQ(Float("Pool%1_Gain", 0).GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(Float("Pool%1_Start_Offset", 0).GetValue(), 0.0f);
    // The file and the root note change together but are undone as one step.
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(PoolClipboardTest, ParametersGoByPositionAndRoutingsLandOnThePastedPool)
{
    Float("Pool%1_Gain", 1).SetValue(-7.0f);
    Float("Pool%1_Start_Offset", 1).SetValue(250.0f); // copy group 2: not in a parameter copy
    auto& routing = *Contents().GetModRouting();
    routing.Connect(String("LFO0"), String("Output"), String("Pool1"), String("Gain"), 0);
    // Pool3 gets a routing of its own first, to show that a parameter paste replaces the routings
    // of the pool it lands on: Pan in slot 1 goes and the copied Gain in slot 0 arrives. The
    // source pool keeps its own.
    routing.Connect(String("ENV2"), String("Output"), String("Pool3"), String("Pan"), 1);
    ASSERT_TRUE(Controller().CopyParamsToClipboard(nullptr, 1));

    const Bytes& held = Held(2);
    const Bytes start {0xED, 0xFE, 0xAD, 0xDE}, end {0xBE, 0xBA, 0xAD, 0xDE};
    // The start marker follows other data, so it is searched for, while the end marker must be the
    // last four bytes. Finding the first one also proves that there are at least four bytes to
    // step back over.
    const auto at = std::search(held.begin(), held.end(), start.begin(), start.end());
    ASSERT_NE(at, held.end());
    EXPECT_TRUE(std::equal(end.begin(), end.end(), held.end() - 4));

    ASSERT_TRUE(Controller().PasteParamsFromClipboard(nullptr, 3));
    EXPECT_FLOAT_EQ(Float("Pool%1_Gain", 3).GetValue(), -7.0f);
    EXPECT_FLOAT_EQ(Float("Pool%1_Start_Offset", 3).GetValue(), 0.0f);
    EXPECT_TRUE(routing.IsTargetSlotUsed(String("Pool3"), String("Gain"), 0));
    EXPECT_FALSE(routing.IsTargetSlotUsed(String("Pool3"), String("Pan"), 1));
    EXPECT_TRUE(routing.IsTargetSlotUsed(String("Pool1"), String("Gain"), 0));
}

TEST_F(PoolClipboardTest, APasteWithoutItsFormatOrOverTheLimitChangesNothing)
{
    const Bytes before = State();
    // Nothing has called Held yet, so the format is truly absent here. Pool 4 on the next line is
    // also one past the last pool.
    EXPECT_FALSE(Controller().PasteAllFromClipboard(nullptr, 0));
    EXPECT_FALSE(Controller().PasteParamsFromClipboard(nullptr, 4));
    // One byte over the limit, the smallest size that has to be refused.
    Held(2) = Bytes(UI::VeskController::kMaxClipboardBytes + 1, 0);
    EXPECT_FALSE(Controller().PasteParamsFromClipboard(nullptr, 0));
    Held(2).clear();
    EXPECT_EQ(Steps(), 1u);
    EXPECT_EQ(State(), before);

    // A clipboard that refuses the bytes fails the copy.
    clipboard.limit = 8;
    EXPECT_FALSE(Controller().CopyParamsToClipboard(nullptr, 0));
    EXPECT_FALSE(Controller().CopySampleToClipboard(nullptr, 4, true));
}

TEST_F(PoolClipboardTest, DataThatDoesNotReadUpToTheRootNoteChangesNothing)
{
    Load(2, "two.wav");
    Float("Pool%1_Gain", 2).SetValue(-3.0f);
    ASSERT_TRUE(Controller().CopySampleToClipboard(nullptr, 2, false));
    const Bytes whole = Held(0);
    // Put back to zero after the copy, so a paste that applied the copied -3 before it failed
    // would show as a changed state.
    Float("Pool%1_Gain", 2).SetValue(0.0f);
    const Bytes before = State();
    const size_t steps = Steps();
    // Cut inside the parameters, the routing, the pool block and the root note; a NaN gain.
    Bytes nan = whole;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // Overwrites the first float of the data. It still reads as four bytes, so the paste has to
    // reject the value itself and not a lack of data.
    std::memcpy(nan.data(), &notANumber, 4);
    std::vector<Bytes> cases;
    // Lengths 0 and 3 end before one whole float, and the last one stops 60 bytes short of the
    // end. The copy must be longer than 60 bytes, or the unsigned subtraction would wrap.
    for (size_t keep : {size_t(0), size_t(3), whole.size() / 4, whole.size() / 2, whole.size() - 60})
        cases.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(keep));
    cases.push_back(nan);
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        // The bytes go in directly, with no clipboard or format lookup between. The cases share
        // one starting state, so a change that one of them leaked would fail the later ones too.
        EXPECT_FALSE(Controller().PasteClipboardBytes(0, bytes, 2));
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Steps(), steps);
    }
}

TEST_F(PoolClipboardTest, ADisplayBlockCutAfterTheTimeKeepsTheTime)
{
    Load(0, "zero.wav");
    UI::PoolController& pool = *Controller().GetPoolController(0);
    pool.SetVisibleTimeRange({100, 199});
    Util::ByteStream stream;
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    // A flag and two 64-bit ends make up the time part, and the frequency part is left out. The
    // casts fix the width at eight bytes each, which the reader depends on.
    stream << true << uint64_t(10) << uint64_t(20);
    stream.SetPosition(0);
    // The read reports failure, yet the time range it had already taken stays applied.
    EXPECT_FALSE(Controller().ReadDisplayRanges(stream, 0));
    EXPECT_EQ(pool.GetVisibleTimeRange(), (value_range<unsigned long long> {10, 20}));

    Util::ByteStream written;
    pool.GetFreqScale().SetRange({100.0f, 5000.0f}, false);
    Controller().WriteDisplayRanges(written, 0);
    // Both ranges are moved away after writing, so a read that did nothing could not pass for a
    // successful round trip.
    pool.SetVisibleTimeRange({0, 50});
    pool.GetFreqScale().SetRange({0.0f, 22050.0f}, false);
    written.SetPosition(0);
    EXPECT_TRUE(Controller().ReadDisplayRanges(written, 0));
    EXPECT_EQ(pool.GetVisibleTimeRange(), (value_range<unsigned long long> {10, 20}));
    EXPECT_EQ(pool.GetFreqScale().GetRange(), (value_range<float> {100.0f, 5000.0f}));
}

TEST_F(PoolClipboardTest, AllCarriesParametersSelectionAndDisplay)
{
    Load(1, "one.wav");
    // A parameter copy leaves the start offset behind, so its arrival on pool 3 tells the two
    // kinds of copy apart.
    Float("Pool%1_Start_Offset", 1).SetValue(33.0f);
    Float("Pool%1_Gain", 1).SetValue(-2.0f);
    ASSERT_TRUE(Controller().CopyAllToClipboard(nullptr, 1));
    ASSERT_TRUE(Controller().PasteAllFromClipboard(nullptr, 3));
    EXPECT_EQ(*Element().GetPoolFilePath(3), *Element().GetPoolFilePath(1));
    EXPECT_FLOAT_EQ(Float("Pool%1_Start_Offset", 3).GetValue(), 33.0f);
    EXPECT_FLOAT_EQ(Float("Pool%1_Gain", 3).GetValue(), -2.0f);
    // The load mode has to stand at 0 and false after the paste, although the paste gave pool 3 a
    // file.
    EXPECT_EQ(Element().GetLoadMode(), (std::pair<uint32_t, bool> {0, false}));
}

} // namespace
