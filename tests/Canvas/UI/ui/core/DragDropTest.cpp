/*
 * Checks drag and drop from the bytes of a dragged block up to whole drags between windows. The
 * first tests build memory blocks and data objects by hand and read them back through the drag
 * info, broken lengths included. The fixture then opens two host windows on a headless window
 * system and either calls the drop target directly or scripts mouse and key events, which
 * StartDrag works through. Target windows and host signals write to one shared log, so a test
 * compares the order of events as a list. Data objects, enumerators and drop sources are reference
 * counted and must be released.
 */
#include "ui/core/DragDrop.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "kvbase/util/Clipboard.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace W = Platform::Window;
using namespace UI::Native;
using namespace UI::Native::Ole;
using Bytes = std::vector<uint8_t>;
using Log = std::vector<std::string>;

namespace {

// Wraps the bytes just as given, with no length or header added, so a test can build blocks the
// normal makers never would.
HGLOBAL Raw(Bytes bytes)
{
    auto memory = std::make_shared<GlobalMemory>();
    memory->bytes = std::move(bytes);
    return memory;
}

// A data object that is released with the test.
struct Data {
    Data() : object(new DataObject) {}
    ~Data() { object->Release(); }
    // A copy would release the same object a second time.
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    DataObject* operator->() const { return object; }
    DataObject* object;
};

// Counts its references, to see who keeps one.
struct Counted final : RefCounted<IUnknown> {
    // Starts with one reference, which belongs to whoever it is handed to. The counter must
    // outlive the object, as the destructor writes to it.
    explicit Counted(uint32_t* alive) : RefCounted(1), alive(alive) { ++*alive; }
    ~Counted() override { --*alive; }
    HRESULT QueryInterface(Interface id, void** object) override { return Answer(id, Interface::Unknown, object); }
    uint32_t* alive;
};

// Takes drags of its types and logs what reaches it.
struct Target : UI::Window {
    // The log is kept by reference and must outlive the window.
    Target(UI::Frame* frame, const String& name, UI::Rect bounds, std::set<String> types, Log& log)
        : Window(frame, nullptr, name), log(log)
    {
        SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
        SetAcceptedDragTypes(types);
    }
    unsigned OnDragEnter(int x, int y, const DragInfo& info) override
    {
        log.push_back("enter " + std::to_string(x) + "," + std::to_string(y));
        // The answer is cut to what the source allows: copy or move offered, 3 & 1, leaves copy.
        return info.GetAllowedEffects() & effect;
    }
    // Not logged, so the expected logs do not depend on how many moves happen over the window.
    unsigned OnDragOver(int, int, const DragInfo& info) override { return info.GetAllowedEffects() & effect; }
    void OnDragLeave() override { log.push_back("leave"); }
    bool OnDrop(int x, int y, const DragInfo& info) override
    {
        String text;
        info.GetText("String", text);
        log.push_back("drop " + std::to_string(x) + "," + std::to_string(y) + " " + text.CStr());
        return takes;
    }
    Log& log;
    uint32_t effect = DROPEFFECT_COPY;
    bool takes = true;
};

} // namespace

TEST(DraggedData, LayoutsOfTextBytesAndFilesAndTheirFormats)
{
    struct Case {
        const char* name;
        HGLOBAL memory;
        Bytes expected;
    };
    // Text is UTF-16, low byte first, with a closing NUL. Bytes follow an 8-byte length. A file
    // list has a 20-byte header that starts with the offset of the paths, 20, and has a 1 at byte
    // 16 for wide characters; each path ends in a NUL and the list in one more.
    const Case cases[] = {
        {"empty text", MakeTextMemory(""), {0, 0}},
        {"text", MakeTextMemory("h\xC3\xA9"), {'h', 0, 0xE9, 0, 0, 0}},
        {"3 bytes", MakeBytesMemory({7, 8, 9}), {3, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9}},
        {"no bytes", MakeBytesMemory({}), {0, 0, 0, 0, 0, 0, 0, 0}},
        {"one path", MakeFileListMemory({"/a"}), {20, 0, 0, 0, 0, 0, 0,   0, 0,   0, 0, 0, 0, 0,
                                                  0,  0, 1, 0, 0, 0, '/', 0, 'a', 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.memory->bytes, c.expected) << c.name;
        EXPECT_EQ(c.memory->flags, 0x2042u) << c.name;
    }
    EXPECT_EQ(ReadFileList(*MakeFileListMemory({"/a b", "/c"})), (std::vector<String> {"/a b", "/c"}));
    // 4096 characters with the slash, the longest path that is still read; one more is refused in
    // a later test.
    const String longest = ("/" + std::string(4095, 'p')).c_str();
    EXPECT_EQ(ReadFileList(*MakeFileListMemory({longest})), (std::vector<String> {longest}));

    EXPECT_EQ(ClipboardFormatFromName("String"), CF_UNICODETEXT);
    EXPECT_EQ(ClipboardFormatFromName("FilePaths"), CF_HDROP);
    // A name without a standard format is registered under a prefixed name, and asking again gives
    // the same number.
    const uint16_t mod = ClipboardFormatFromName("DragDataTypeModSource");
    EXPECT_EQ(mod, Util::Clipboard::RegisterFormat("com.tolvane.datatypes.DragDataTypeModSource", 0));
    EXPECT_EQ(ClipboardFormatFromName("DragDataTypeModSource"), mod);
    EXPECT_NE(ClipboardFormatFromName("Other"), mod);
}

// Whole UTF-16 units only, the last forced to NUL; an odd byte is never read nor written.
TEST(DraggedData, TextReadsRoundDownToWholeUnits)
{
    struct Case {
        Bytes block;
        const char* expected;
    };
    // Five bytes hold two whole units, 'A' and 'B', and the second becomes the NUL: "A". Six bytes
    // hold three, of which 'C' is lost: "AB".
    const Case cases[] = {
        {{}, ""},
        {{'A'}, ""},
        {{'A', 0}, ""},
        {{'A', 0, 'B'}, ""},
        {{'A', 0, 'B', 0, 'C'}, "A"},
        {{'A', 0, 'B', 0, 'C', 0}, "AB"},
    };
    for (const Case& c : cases) {
        Data data;
        data->Add("String", Raw(c.block));
        DataObjectDragInfo info(data.object, 1, {"String"});
        // Starts with text, because a short block must succeed and write an empty string, not
        // leave the old one.
        String text = "unchanged";
        EXPECT_TRUE(info.GetText("String", text)) << c.block.size();
        EXPECT_EQ(std::string(text.CStr()), c.expected) << c.block.size();
    }
}

TEST(DraggedData, ByteReadersRefuseLengthsPastTheBlock)
{
    struct Case {
        const char* name;
        Bytes block;
        size_t size; // what GetDataSize reports, 0 when unreadable
    };
    // The length has 64 bits. "high word" is 2^32, which would pass as 0 if only the low half were
    // read. For "all ones", adding the 8 header bytes would wrap to 7 and seem to fit the 9-byte
    // block.
    const Case cases[] = {
        {"exact", {3, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}, 3},
        {"spare byte", {3, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}, 3},
        {"one past", {4, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}, 0},
        {"high word", {0, 0, 0, 0, 1, 0, 0, 0}, 0},
        {"all ones", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 0},
        {"short header", {0, 0, 0, 0, 0, 0, 0}, 0},
        {"empty", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        Data data;
        data->Add("Blob", Raw(c.block));
        DataObjectDragInfo info(data.object, 1, {"Blob"});
        // A size of 0 stands for both an unreadable block and a valid empty one, so the name tells
        // them apart.
        const bool readable = c.size != 0 || std::string(c.name) == "empty";
        EXPECT_EQ(info.GetDataSize("Blob"), c.size) << c.name;
        // Starts with one byte, so a valid empty block has to clear it.
        Bytes bytes {9};
        EXPECT_EQ(info.GetBytes("Blob", bytes), readable) << c.name;
        if (readable) {
            EXPECT_EQ(bytes, Bytes(c.block.begin() + 8, c.block.begin() + 8 + static_cast<long>(c.size))) << c.name;
        }
        uint8_t buffer[8] = {};
        EXPECT_EQ(info.GetData("Blob", buffer, c.size), readable) << c.name;
        if (c.size != 0) {
            // A buffer one byte short is refused, not filled in part. The check above keeps size -
            // 1 from wrapping.
            EXPECT_FALSE(info.GetData("Blob", buffer, c.size - 1)) << c.name;
        }
    }
    Data data;
    DataObjectDragInfo info(data.object, 0xFF, {});
    Bytes bytes;
    EXPECT_FALSE(info.GetBytes("Missing", bytes));
    // Of the 0xFF passed in only copy, move and link remain: 1 + 2 + 4 = 7.
    EXPECT_EQ(info.GetAllowedEffects(), 7u);
}

TEST(DataObjects, MatchingEnumerationAndOwnership)
{
    Data data;
    data->Add("String", MakeTextMemory("x"));
    FORMATETC format = FormatEtcFromName("String");
    STGMEDIUM medium;
    ASSERT_EQ(data->GetData(format, medium), S_OK);
    // A copy: changing it leaves the entry alone.
    medium.hGlobal->bytes[0] = 'y';
    ReleaseStgMedium(medium);
    ASSERT_EQ(data->GetData(format, medium), S_OK);
    EXPECT_EQ(medium.hGlobal->bytes[0], 'x');
    ReleaseStgMedium(medium);

    FORMATETC stream = format;
    // The format number alone is not enough: the medium and the aspect have to match too.
    stream.tymed = TYMED_ISTREAM;
    EXPECT_EQ(data->GetData(stream, medium), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(stream), DV_E_FORMATETC);
    FORMATETC thumbnail = format;
    thumbnail.dwAspect = 2;
    EXPECT_EQ(data->QueryGetData(thumbnail), DV_E_FORMATETC);
    EXPECT_EQ(data->GetDataHere(format, medium), DV_E_FORMATETC);
    EXPECT_EQ(data->DAdvise(), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->SetData(format, medium, false), E_NOTIMPL);

    // A medium whose release interface is the object itself does not keep it alive; another's
    // is held until the entry goes.
    uint32_t alive = 0;
    {
        auto* own = new DataObject;
        STGMEDIUM self;
        self.tymed = TYMED_HGLOBAL;
        self.hGlobal = MakeTextMemory("s");
        // This reference is for the medium. SetData with true takes it over, and the object has to
        // drop it again: kept, it would hold the object alive for good and the Release below would
        // give 1.
        own->AddRef();
        self.pUnkForRelease = own;
        EXPECT_EQ(own->SetData(FormatEtcFromName("String"), self, true), S_OK);
        STGMEDIUM other;
        other.tymed = TYMED_HGLOBAL;
        other.hGlobal = MakeBytesMemory({1});
        other.pUnkForRelease = new Counted(&alive);
        EXPECT_EQ(own->SetData(FormatEtcFromName("Blob"), other, true), S_OK);
        EXPECT_EQ(alive, 1u);
        EXPECT_EQ(own->Release(), 0u);
        EXPECT_EQ(alive, 0u);
    }

    data->Add("Blob", MakeBytesMemory({1}));
    // Replaces the first entry in place, so the walk below still meets text first, then "Blob",
    // and nothing else.
    data->Add("String", MakeTextMemory("replaced"));
    IEnumFORMATETC* walk = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(2, &walk), E_NOTIMPL);
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, nullptr), E_INVALIDARG);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &walk), S_OK);
    FORMATETC got[3];
    // A wrong value on purpose, to see that Next writes the count.
    uint32_t fetched = 9;
    EXPECT_EQ(walk->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, CF_UNICODETEXT);
    IEnumFORMATETC* clone = nullptr;
    // The clone starts where the walk stands, after the first entry, and then moves on its own.
    ASSERT_EQ(walk->Clone(&clone), S_OK);
    // Three are asked for and one is left: that one is delivered, with S_FALSE for the shortfall.
    EXPECT_EQ(walk->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, ClipboardFormatFromName("Blob"));
    EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, ClipboardFormatFromName("Blob"));
    EXPECT_EQ(clone->Skip(1), S_FALSE);
    EXPECT_EQ(clone->Reset(), S_OK);
    // Two entries skipped out of two is still a full skip; S_FALSE is only for going past the end.
    EXPECT_EQ(clone->Skip(2), S_OK);
    EXPECT_EQ(walk->Clone(nullptr), E_INVALIDARG);
    void* asked = nullptr;
    EXPECT_EQ(walk->QueryInterface(Interface::DropTarget, &asked), E_NOINTERFACE);
    EXPECT_EQ(walk->QueryInterface(Interface::EnumFormatEtc, nullptr), E_POINTER);
    ASSERT_EQ(walk->QueryInterface(Interface::Unknown, &asked), S_OK);
    // QueryInterface added a reference to the same object, so it takes two releases to free it.
    EXPECT_EQ(walk->Release(), 1u);
    EXPECT_EQ(walk->Release(), 0u);
    EXPECT_EQ(clone->Release(), 0u);
}

TEST(DragSources, TextWinsOverBytesAndNamesAreOrdered)
{
    DragSource source;
    source.SetBinaryProvider("b", [](Bytes& bytes) { bytes = {1}; });
    // This format gets both kinds of provider but is named once. "b" and "B" stay two formats, as
    // case counts.
    source.SetBinaryProvider("String", [](Bytes& bytes) { bytes = {2}; });
    source.SetTextProvider("String", [] { return String("t"); });
    source.SetTextProvider("B", [] { return String("u"); });
    EXPECT_EQ(source.GetFormatNames(), (std::set<String> {"B", "String", "b"}));
    EXPECT_FALSE(source.GetTextProvider("b"));
    EXPECT_EQ(source.GetImage(), nullptr);

    HostWindowDropSource* dropSource = new HostWindowDropSource(nullptr);
    // Escape is looked at before the button, so it cancels even when the button is already up.
    // Without it, button up means drop and button down means carry on.
    EXPECT_EQ(dropSource->QueryContinueDrag(true, 0), DRAGDROP_S_CANCEL);
    EXPECT_EQ(dropSource->QueryContinueDrag(true, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(dropSource->QueryContinueDrag(false, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(dropSource->QueryContinueDrag(false, MK_LBUTTON), S_OK);
    EXPECT_EQ(dropSource->GiveFeedback(1), DRAGDROP_S_USEDEFAULTCURSORS);
    dropSource->Release();
}

namespace {

// Two host windows side by side on a headless window system: "Source" at x 0..99 and
// "Drop" at x 200..299, whose frame has a target for "String" at (10..49, 10..49).
class HostDrops : public ::testing::Test, TestHive::Private {
protected:
    HostDrops()
    {
        source = Open("Source", {0, 99, 0, 99});
        drop = Open("Drop", {200, 299, 0, 99});
        // The target takes its types after the host has opened, so the drop target has to pick up
        // formats added later.
        target = std::make_unique<Target>(drop->GetFrame(), "Target", UI::Rect {10, 49, 10, 49},
                                          std::set<String> {"String"}, log);
        drop->filesDropped.connect([this](const std::vector<String>& paths, const UI::Point&) {
            for (const String& path : paths)
                log.push_back(std::string("file ") + path.CStr());
        });
        drop->fileDragLeft.connect([this] { log.push_back("files left"); });
    }
    ~HostDrops() override { target.reset(); }

    std::unique_ptr<HostWindow> Open(const String& name, UI::Rect rect)
    {
        // No frame is passed, yet the host has one afterwards: the constructor puts the target on
        // it.
        auto host = PlatformSupportFactory::Instance().CreateHostWindow(&canvas, name, nullptr, nullptr);
        host->OpenAt(0, 0, name, rect, false, true, {}, false);
        return host;
    }

    // Members go in reverse order: the target before the host whose frame it sits on, the hosts
    // before the log their signals write to and the canvas, and the window system last.
    HeadlessWindows windows;
    UI::Canvas canvas {"Vesk2"};
    Log log;
    std::unique_ptr<HostWindow> source;
    std::unique_ptr<HostWindow> drop;
    std::unique_ptr<Target> target;
};

} // namespace

TEST_F(HostDrops, EnterChoosesTheEffectByFormatsAndFileDropping)
{
    HostWindowDropTarget* dropTarget = drop->GetDropTarget();
    ASSERT_NE(dropTarget, nullptr);
    EXPECT_EQ(FindDropTarget(drop->GetNativeWindow()), dropTarget);
    EXPECT_EQ(dropTarget->GetFormatNames(), (std::set<String> {"String"}));

    Data files;
    files->Add("FilePaths", MakeFileListMemory({"/tmp/a.wav"}));
    uint32_t effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(dropTarget->DragEnter(nullptr, 0, {220, 20}, &effect), E_POINTER);
    EXPECT_EQ(dropTarget->DragEnter(files.object, 0, {220, 20}, nullptr), E_POINTER);
    EXPECT_EQ(dropTarget->DragEnter(files.object, 0, {220, 20}, &effect), S_OK);
    // Refusing is not an error: the call gives S_OK, sets the effect to none and keeps no drag.
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_FALSE(dropTarget->HasDrag());

    drop->AcceptFileDrops();
    // The effect is read as what the source allows and overwritten with the choice, so it is set
    // again before each enter.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(dropTarget->DragEnter(files.object, 0, {220, 20}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_TRUE(dropTarget->HasDrag());
    EXPECT_EQ(dropTarget->DragLeave(), S_OK);
    // The point (220, 20) lies over the target, but a file drag passes it by: only the host's
    // signal is heard.
    EXPECT_EQ(log, (Log {"files left"}));
    log.clear();

    // Formats set again keep file dropping.
    drop->SetAcceptedDropFormats({"String"});
    EXPECT_EQ(dropTarget->GetFormatNames(), (std::set<String> {"FilePaths", "String"}));
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(dropTarget->DragEnter(files.object, 0, {290, 90}, &effect), S_OK);
    EXPECT_EQ(dropTarget->Drop(files.object, 0, {290, 90}, &effect), S_OK);
    EXPECT_EQ(log, (Log {"file /tmp/a.wav"}));
    log.clear();

    // A file list with no path, or no file list at all, fails without a signal.
    struct Case {
        const char* name;
        HGLOBAL list;
    };
    // All four pass DragEnter and fail only in Drop. "narrow" has 0 at byte 16, so its text is not
    // wide; "header only" ends after 3 of 20 bytes; the long path has 4097 characters, one over
    // the limit.
    const Case cases[] = {
        {"no path", MakeFileListMemory({})},
        {"narrow", Raw({20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 0})},
        {"header only", Raw({20, 0, 0})},
        {"path too long", MakeFileListMemory({String(("/" + std::string(4096, 'p')).c_str())})},
    };
    for (const Case& c : cases) {
        Data bad;
        bad->Add("FilePaths", c.list);
        effect = DROPEFFECT_COPY;
        ASSERT_EQ(dropTarget->DragEnter(bad.object, 0, {290, 90}, &effect), S_OK) << c.name;
        EXPECT_EQ(dropTarget->Drop(bad.object, 0, {290, 90}, &effect), E_FAIL) << c.name;
        EXPECT_TRUE(log.empty()) << c.name;
    }
    // Dropped without entering first: nothing.
    effect = DROPEFFECT_COPY;
    // The drop before this one ended its drag, so the target holds none.
    EXPECT_EQ(dropTarget->Drop(files.object, 0, {290, 90}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
}

TEST_F(HostDrops, ModalDragCarriesTextToAWindowOfAnotherHostWindow)
{
    DragSource dragged;
    dragged.SetTextProvider("String", [] { return String("Osc 1"); });
    dragged.SetBinaryProvider("DragDataTypeModSource", [](Bytes& bytes) { bytes = {1, 2}; });
    using E = W::DeviceEvent;
    // The events are queued first, since StartDrag returns only when the drag is over. x 150 lies
    // between the two windows and reaches neither; x 215 is 15 in the frame that starts at 200.
    windows->Script({E::Press(1), E::MoveTo({50, 50}), E::MoveTo({150, 50}), E::MoveTo({215, 15}), E::MoveTo({230, 30}),
                     E::Release(1)});
    EXPECT_EQ(source->StartDrag(dragged), DROPEFFECT_COPY);
    EXPECT_EQ(log, (Log {"enter 15,15", "drop 30,30 Osc 1"}));
    // The drag takes the mouse for its whole length and has to give it back.
    EXPECT_EQ(windows->GetCapture(), 0u);
    EXPECT_TRUE(windows->ScriptDone());

    // Escape cancels with the button still down; the target hears it leave.
    log.clear();
    windows->Script({E::Press(1), E::MoveTo({215, 15}), E::KeyDown(W::VK_ESCAPE)});
    EXPECT_EQ(source->StartDrag(dragged), DROPEFFECT_NONE);
    EXPECT_EQ(log, (Log {"enter 15,15", "leave"}));
    // Escape ended the drag with key and button still down. Both are let go and pumped here, so
    // the next press starts from a clean state.
    windows->Script({E::KeyUp(W::VK_ESCAPE), E::Release(1)});
    windows->PumpPending();

    // Released where no window takes it.
    log.clear();
    // (290, 90) is (90, 90) in the frame, outside the target's 10..49. The target hears the leave
    // when the pointer moves out, and the host's signal follows.
    windows->Script({E::Press(1), E::MoveTo({215, 15}), E::MoveTo({290, 90}), E::Release(1)});
    EXPECT_EQ(source->StartDrag(dragged), DROPEFFECT_NONE);
    EXPECT_EQ(log, (Log {"enter 15,15", "leave", "files left"}));

    // A target that refuses the drop: no effect.
    log.clear();
    target->takes = false;
    windows->Script({E::Press(1), E::MoveTo({215, 15}), E::Release(1)});
    EXPECT_EQ(source->StartDrag(dragged), DROPEFFECT_COPY);
    EXPECT_EQ(log, (Log {"enter 15,15", "drop 15,15 Osc 1"}));
}

TEST_F(HostDrops, WindowsThatTookDragTypesBeforeTheirHostWindowGetDrops)
{
    // The window takes its drag types while its frame has no host yet, so the host has to collect
    // them when it is given the frame.
    auto frame = std::make_unique<UI::Frame>(&canvas);
    auto early = std::make_unique<Target>(frame.get(), "Early", UI::Rect {10, 49, 10, 49}, std::set<String> {"String"},
                                          log);
    // Only the ownership moves; the frame stays at its address, so the pointer held by the early
    // window remains good.
    auto late = PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "Late", std::move(frame), nullptr);
    late->OpenAt(0, 0, "Late", {400, 499, 0, 99}, false, true, {}, false);
    // No early return: the target must go before the host takes its frame along.
    const HostWindowDropTarget* lateTarget = late->GetDropTarget();
    EXPECT_TRUE(lateTarget != nullptr && lateTarget->GetFormatNames() == std::set<String> {"String"});
    DragSource dragged;
    dragged.SetTextProvider("String", [] { return String("Env 2"); });
    using E = W::DeviceEvent;
    windows->Script({E::Press(1), E::MoveTo({415, 15}), E::MoveTo({420, 20}), E::Release(1)});
    EXPECT_EQ(source->StartDrag(dragged), DROPEFFECT_COPY);
    EXPECT_EQ(log, (Log {"enter 15,15", "drop 20,20 Env 2"}));
    // Locals are destroyed in reverse order, which would take the host and its frame first, so the
    // window is dropped by hand.
    early.reset();
}

TEST_F(HostDrops, AFileDragReachesFileDroppingWindows)
{
    drop->AcceptFileDrops();
    using E = W::DeviceEvent;
    windows->Script({E::Press(1), E::MoveTo({290, 90}), E::Release(1)});
    // The path goes in its native form.
    EXPECT_EQ(source->StartFileDrag("\\tmp\\x.wav"), DROPEFFECT_COPY);
    EXPECT_EQ(log, (Log {"file /tmp/x.wav"}));
    // The host going takes its target off the window system.
    const W::Handle native = drop->GetNativeWindow();
    target.reset();
    drop.reset();
    EXPECT_EQ(FindDropTarget(native), nullptr);
}

// A frame below a band its host window draws (the standalone's menu bar) takes drops in its own
// coordinates, as it takes the mouse: a drag released just above the target's top edge misses it,
// one just inside hits it, and files dropped past every window carry the frame's point.
TEST_F(HostDrops, DropsTakeOffTheBandAboveTheFrame)
{
    drop->GetFrame()->SetDeviceOffset({0, 20});
    drop->AcceptFileDrops();
    // No drop inside the window can give this point, so an unfired signal would show.
    UI::Point dropped {-1, -1};
    // The connection stays with the host after this test returns while the point does not, so no
    // files may be dropped later than the end of the body.
    drop->filesDropped.connect([&](const std::vector<String>&, const UI::Point& at) { dropped = at; });
    DragSource dragged;
    dragged.SetTextProvider("String", [] { return String("LFO 1"); });
    using E = W::DeviceEvent;
    struct Case {
        const char* name;
        int releasedAt;
        uint32_t effect;
        Log heard;
    };
    // The frame's y is the screen's less the band of 20, and the target covers 10..49: 27 gives 7
    // and misses, 33 gives 13, 66 gives 46, and 73 gives 53 and misses.
    const Case cases[] = {
        {"3 px above the top edge", 27, DROPEFFECT_NONE, {"files left"}},
        {"3 px inside the top edge", 33, DROPEFFECT_COPY, {"enter 15,13", "drop 15,13 LFO 1"}},
        {"3 px inside the bottom edge", 66, DROPEFFECT_COPY, {"enter 15,46", "drop 15,46 LFO 1"}},
        {"3 px below the bottom edge", 73, DROPEFFECT_NONE, {"files left"}},
    };
    for (const Case& c : cases) {
        log.clear();
        windows->Script({E::Press(1), E::MoveTo({150, 50}), E::MoveTo({215, c.releasedAt}), E::Release(1)});
        EXPECT_EQ(source->StartDrag(dragged), c.effect) << c.name;
        EXPECT_EQ(log, c.heard) << c.name;
    }

    Data files;
    files->Add("FilePaths", MakeFileListMemory({"/tmp/a.wav"}));
    HostWindowDropTarget* dropTarget = drop->GetDropTarget();
    uint32_t effect = DROPEFFECT_COPY;
    ASSERT_EQ(dropTarget->DragEnter(files.object, 0, {290, 95}, &effect), S_OK);
    EXPECT_EQ(dropTarget->Drop(files.object, 0, {290, 95}, &effect), S_OK);
    // x is 290 - 200 = 90, from the host's left edge; y is 95 - 20 = 75, from below the band.
    EXPECT_EQ(dropped, (UI::Point {90, 75}));
}
