/*
 * Exercises the clipboard functions at two levels: first through the in-process clipboard, then
 * through a fake backend that records what reaches it. The first group writes with SetData and
 * reads back with HasFormat, GetData and GetText, covering replacement, size limits and missing
 * formats. The second group installs the fake for the length of one test, so it can plant content,
 * refuse an open or fail a store, and then check that opens and closes balance. Both groups share
 * the rule that a failed read leaves the caller's vector as it was.
 */
#include "kvbase/util/Clipboard.h"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace Clipboard = Util::Clipboard;
using Bytes = std::vector<std::uint8_t>;

// The size is passed in because the text may hold zero bytes. It can also count the literal's own
// terminator: "abc" with 4 gives 'a', 'b', 'c', 0, while 3 leaves the 0 out.
Bytes BytesOf(const char* text, std::size_t size)
{
    return Bytes(text, text + size);
}

// Every test starts from an empty in-process clipboard.
struct ClipboardTest : ::testing::Test {
    // With no format and a null text there is nothing to store, so the write only empties the
    // clipboard. A failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(Clipboard::SetData(nullptr, {}, {}, String())); }

    // Runs while the fixture is constructed, before SetUp, and again for each test. Clearing the
    // clipboard does not affect the number.
    unsigned knob = Clipboard::RegisterFormat(String("Tolvane Vesk Params"));
};

TEST_F(ClipboardTest, FormatsAreRegisteredByName)
{
    EXPECT_NE(knob, 0u);
    EXPECT_NE(knob, Clipboard::kTextFormat);
    // Names are compared without regard to case.
    EXPECT_EQ(Clipboard::RegisterFormat(String("tolvane vesk params")), knob);
    EXPECT_NE(Clipboard::RegisterFormat(String("Tolvane Vesk Sample")), knob);
    // The tagged form names the same format: the tag plays no part here.
    EXPECT_EQ(Clipboard::RegisterFormat(String("Tolvane Vesk Params"), Clipboard::FourCharTag("KvPr")), knob);
}

TEST_F(ClipboardTest, BytesAndTextRoundTrip)
{
    // The zeros at the start and in the middle show that the bytes travel by length and do not end
    // at the first 0.
    const Bytes value = {0x00, 0x00, 0xC0, 0x3F, 'a', 0x00, 'b'};
    ASSERT_TRUE(Clipboard::SetData(nullptr, knob, value, String("1.5 Hz")));
    EXPECT_TRUE(Clipboard::HasFormat(knob));
    EXPECT_TRUE(Clipboard::HasFormat(Clipboard::kTextFormat));

    Bytes read;
    EXPECT_TRUE(Clipboard::GetData(nullptr, knob, read, 64));
    EXPECT_EQ(read, value);
    EXPECT_EQ(Clipboard::GetText(nullptr, 64), String("1.5 Hz"));
}

TEST_F(ClipboardTest, WritingReplacesTheWholeContent)
{
    ASSERT_TRUE(Clipboard::SetData(nullptr, knob, Bytes {1, 2}, String("old")));
    // Byte 3 has no format and is dropped, but the write still removes the knob bytes of the one
    // before.
    ASSERT_TRUE(Clipboard::SetData(nullptr, {}, Bytes {3}, String("new")));
    EXPECT_FALSE(Clipboard::HasFormat(knob)); // bytes without a format are not written
    EXPECT_EQ(Clipboard::GetText(nullptr, 64), String("new"));

    // An empty vector counts as no bytes even with a valid format, so the format must not show up
    // as available.
    ASSERT_TRUE(Clipboard::SetData(nullptr, knob, Bytes {}, String("only text")));
    EXPECT_FALSE(Clipboard::HasFormat(knob));
    EXPECT_EQ(Clipboard::GetText(nullptr, 64), String("only text"));

    // The reverse case: a null text stores no text format at all.
    ASSERT_TRUE(Clipboard::SetData(nullptr, knob, Bytes {4}, String()));
    EXPECT_TRUE(Clipboard::HasFormat(knob));
    EXPECT_FALSE(Clipboard::HasFormat(Clipboard::kTextFormat));
}

TEST_F(ClipboardTest, ReadingMoreThanTheMaximumLeavesTheVector)
{
    // The limit is inclusive: 10 bytes fail against 9 and pass against 10. The two 9s are a marker
    // that a refused read must not touch.
    ASSERT_TRUE(Clipboard::SetData(nullptr, knob, Bytes(10, 7), String("0123456789")));
    Bytes read = {9, 9};
    EXPECT_FALSE(Clipboard::GetData(nullptr, knob, read, 9));
    EXPECT_EQ(read, (Bytes {9, 9}));
    EXPECT_TRUE(Clipboard::GetData(nullptr, knob, read, 10));
    EXPECT_EQ(read, Bytes(10, 7));

    EXPECT_TRUE(Clipboard::GetText(nullptr, 10).IsNull()); // 11 bytes with the terminator
    EXPECT_EQ(Clipboard::GetText(nullptr, 11), String("0123456789"));
}

TEST_F(ClipboardTest, MissingFormatLeavesTheVector)
{
    Bytes read = {1};
    EXPECT_FALSE(Clipboard::GetData(nullptr, knob, read, 64));
    EXPECT_EQ(read, Bytes {1});
    EXPECT_TRUE(Clipboard::GetText(nullptr, 64).IsNull());
}

// A clipboard whose content the test sets directly, and that can refuse.
class FakeBackend : public Clipboard::Backend {
public:
    // The number is the same for every name, and the tests below pass it directly as 0xC123.
    unsigned RegisterFormat(const String&) override { return 0xC123; }
    bool IsFormatAvailable(unsigned format) override { return content.count(format) != 0; }
    bool Open(Clipboard::OwnerWindow owner) override
    {
        // Opening is exclusive, so code that forgot a Close would fail on its next Open. The owner
        // is recorded only when the open succeeds.
        if (refuseOpen || open)
            return false;
        open = true;
        lastOwner = owner;
        return true;
    }
    void Close() override
    {
        open = false;
        // Counts every call, even one without a matching Open, so a surplus close is noticed too.
        ++closes;
    }
    bool Empty() override
    {
        content.clear();
        return true;
    }
    // Throws std::out_of_range for an absent format, so callers have to ask IsFormatAvailable
    // first. The span points into content and holds only while that entry is unchanged.
    std::span<const std::uint8_t> GetData(unsigned format) override { return content.at(format); }
    bool SetData(unsigned format, std::span<const std::uint8_t> bytes) override
    {
        // Only byte formats can fail. Text would still be accepted, so any text written after a
        // failed byte store would be visible in content.
        if (format != Clipboard::kTextFormat && failBytes)
            return false;
        content[format].assign(bytes.begin(), bytes.end());
        return true;
    }

    // The presence of a key makes a format available, even when its vector is empty.
    std::map<unsigned, Bytes> content;
    bool refuseOpen = false;
    bool failBytes = false;
    bool open = false;
    int closes = 0;
    Clipboard::OwnerWindow lastOwner = nullptr;
};

struct ClipboardBackendTest : ::testing::Test {
    void SetUp() override { Clipboard::SetBackend(&fake); }
    // The fake is a member of the fixture, so it has to be uninstalled before the fixture is
    // destroyed.
    void TearDown() override { Clipboard::SetBackend(nullptr); }

    FakeBackend fake;
    // Only its address matters; it stands for the owner window.
    int window = 0;
};

TEST_F(ClipboardBackendTest, FailedByteStoreClosesAtOnceWithoutText)
{
    fake.failBytes = true;
    EXPECT_FALSE(Clipboard::SetData(&window, 0xC123u, Bytes {1, 2, 3}, String("text")));
    EXPECT_FALSE(fake.open);
    EXPECT_EQ(fake.closes, 1);
    EXPECT_EQ(fake.lastOwner, &window);
    EXPECT_TRUE(fake.content.empty());
}

TEST_F(ClipboardBackendTest, ClipboardHeldElsewhereChangesNothing)
{
    // The 5 bytes are "kept" and its terminator.
    fake.content[Clipboard::kTextFormat] = BytesOf("kept", 5);
    fake.refuseOpen = true;
    EXPECT_FALSE(Clipboard::SetData(&window, {}, Bytes {}, String("new")));
    Bytes read = {1};
    EXPECT_FALSE(Clipboard::GetData(&window, Clipboard::kTextFormat, read, 64));
    EXPECT_EQ(read, Bytes {1});
    EXPECT_EQ(fake.content[Clipboard::kTextFormat], BytesOf("kept", 5));
    // A refused open must not be followed by a close, because the clipboard belongs to someone
    // else at that point.
    EXPECT_EQ(fake.closes, 0);
}

TEST_F(ClipboardBackendTest, TextFromOtherPrograms)
{
    struct Case {
        Bytes data;
        const char* expected; // null: no text
    };
    const Case cases[] = {
        {BytesOf("abc", 4), "abc"},   {BytesOf("abc", 3), "ab"}, // unterminated: the last byte gives way to the 0
        {BytesOf("ab\0cd", 6), "ab"},                            // up to the first 0
        {BytesOf("\0", 1), nullptr},                             // empty
        {Bytes {}, nullptr},                                     // no data
    };
    for (const auto& c : cases) {
        // Planted directly, since SetData would not produce the unterminated or empty data wanted
        // here.
        fake.content[Clipboard::kTextFormat] = c.data;
        const String text = Clipboard::GetText(&window, 64);
        if (c.expected)
            EXPECT_EQ(text, String(c.expected));
        else
            EXPECT_TRUE(text.IsEmpty());
        // Checked for each case, because the clipboard has to be closed on the paths without text
        // as well.
        EXPECT_FALSE(fake.open);
    }
}

} // namespace
