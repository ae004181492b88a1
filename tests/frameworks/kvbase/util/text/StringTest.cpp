/*
 * Pins down the byte string class: its null and empty states, shared buffers, editing, searching,
 * splitting, placeholder filling, number formatting and parsing, and UTF-16 conversion. Most tests
 * walk a table of inputs and expected results. Make turns a table entry into a String and Bytes
 * turns a result back into an optional byte string, so null, empty and embedded 0 bytes stay
 * distinguishable. Two tests change process or thread locale state and put it back before they
 * end, because later tests in the same process read the same state.
 */
#include "kvbase/util/text/String.h"

#include "platform/os/CodePage.h"
#include "platform/os/Locale.h"
#include "platform/os/TestLocales.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::string_literals;

namespace {

// A text as the test sees it: nothing for a null String, otherwise every byte up to Length.
using Text = std::optional<std::string>;
// Expectations are written as Text rather than String because a null String equals an empty one
// under ==, so a String comparison could not tell the two apart.
const Text Null = std::nullopt;

// Reads through CStr() because Data() is null for an empty String as well as for a null one.
// Taking Length() bytes, instead of stopping at the terminator, keeps embedded 0 bytes visible to
// the comparison.
Text Bytes(const String& s)
{
    if (s.IsNull())
        return Null;
    return std::string(s.CStr(), s.Length());
}

// Builds a String holding exactly these bytes, 0 bytes included; nothing gives null.
String Make(const Text& text)
{
    if (!text)
        return String();
    // Starting from "" rather than a default String makes Make("") give an empty, non-null result.
    // The bytes go in one at a time because the pointer constructors stop at a 0 byte, while the
    // single-character constructor keeps one.
    String result("");
    for (char c : *text)
        result += String(c);
    return result;
}

// Needs an array that ends in a 0 unit. Units after the first 0 are not seen, so a failed
// conversion that yields an empty array compares equal to u"".
std::u16string WideOf(const std::shared_ptr<char16_t[]>& wide)
{
    return std::u16string(wide.get(), CountNullTerminated(wide.get()));
}

// ---------------------------------------------------------------------------
// Construction, access, sharing

TEST(StringModel, NullAndEmptyBothCountAsEmpty)
{
    const String null;
    const String fromNullPointer(static_cast<const char*>(nullptr));
    const String empty("");
    for (const String* s : {&null, &fromNullPointer, &empty}) {
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->Length(), 0u);
        EXPECT_STREQ(s->CStr(), "");
        // CStr() gives a usable "" in all three states while Data() gives null, so code that calls
        // Data() has to handle null even when IsNull() is false.
        EXPECT_EQ(s->Data(), nullptr);
    }
    EXPECT_TRUE(null.IsNull());
    EXPECT_TRUE(fromNullPointer.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(null == empty);
    EXPECT_FALSE(null < empty);
    EXPECT_TRUE(null <= empty);
}

TEST(StringModel, ConstructorsKeepTheRightBytes)
{
    EXPECT_EQ(Bytes(String("abc", 2)), "ab");
    // The length is an upper limit: copying ends at the terminator if that comes first. In the
    // next row a limit of 10 on "ab\0cd" therefore gives two bytes.
    EXPECT_EQ(Bytes(String("abc", 10)), "abc");
    EXPECT_EQ(Bytes(String("ab\0cd", 10)), "ab");
    EXPECT_EQ(Bytes(String("abc", 0)), "");
    EXPECT_EQ(Bytes(String(nullptr, 5)), Null);
    // A 0 passed as a character is content, not a terminator, so the result has length 1. Make
    // depends on this.
    EXPECT_EQ(Bytes(String('\0')), "\0"s);
    EXPECT_EQ(Bytes(String('x')), "x");
    EXPECT_EQ(Bytes(String::NewLine()), "\r\n");

    String s("abc");
    s.AssignCString(nullptr);
    EXPECT_TRUE(s.IsNull());
    s = "de";
    EXPECT_EQ(Bytes(s), "de");
}

TEST(StringModel, CopiesShareAndMovesEmptyTheSource)
{
    String a("shared");
    String b = a;
    // Comparing the pointers, not the texts, is what proves that the buffer is shared: a deep copy
    // would have equal text at another address.
    EXPECT_EQ(a.CStr(), b.CStr());
    String c;
    c = b;
    EXPECT_EQ(a.CStr(), c.CStr());

    String moved = std::move(b);
    EXPECT_EQ(moved.CStr(), a.CStr());
    EXPECT_TRUE(b.IsNull()); // NOLINT(bugprone-use-after-move)
    String assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(moved.IsNull()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(assigned.CStr(), a.CStr());
}

// Every editing operation must leave every other holder of the buffer untouched.
TEST(StringModel, EditingNeverWritesASharedBuffer)
{
    // Four bytes, the last two forming one UTF-8 character. Growing to 6 pads with two 0 bytes.
    // Truncating to 3 cuts that character, so its remaining lead byte becomes 0 and the length
    // stays 3.
    const String original("ab\xC3\xA9");
    String resized = original;
    resized.Resize(6, false);
    String truncated = original;
    truncated.Truncate(3);
    String appended = original;
    appended += "!";
    const String replaced = original.ReplaceChar('a', 'z');
    const String upper = original.ToUpper();

    EXPECT_EQ(Bytes(original), "ab\xC3\xA9");
    EXPECT_EQ(Bytes(resized), "ab\xC3\xA9\0\0"s);
    EXPECT_EQ(Bytes(truncated), "ab\0"s);
    EXPECT_EQ(Bytes(appended), "ab\xC3\xA9!");
    EXPECT_EQ(Bytes(replaced), "zb\xC3\xA9");
    EXPECT_EQ(Bytes(upper), "AB\xC3\xA9");
}

TEST(StringModel, CStrStaysTerminatedAfterResizing)
{
    String s("abcdef");
    s.Resize(3, false);
    EXPECT_STREQ(s.CStr(), "abc");
    s.Resize(5, false);
    EXPECT_EQ(Bytes(s), "abc\0\0"s);
    // Index 5 lies just past the length, so this checks the terminator itself and not one of the
    // padding bytes at indexes 3 and 4.
    EXPECT_EQ(s.CStr()[5], '\0');
    String null;
    // Resizing a null String to 0 still gives it a value: it turns from null into empty.
    null.Resize(0, false);
    EXPECT_FALSE(null.IsNull());
    EXPECT_TRUE(null.IsEmpty());
}

TEST(StringModel, CopiesMayCrossThreads)
{
    const String source("crossing threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread owns a String captured by value from the same source, so all of them take
        // and drop references to one shared buffer at the same time. A count that was not updated
        // atomically could free the buffer early or leak it.
        threads.emplace_back([source] {
            for (int i = 0; i < 2000; ++i) {
                String copy = source;
                String other = copy;
                ASSERT_EQ(other.Length(), 16u);
            }
        });
    }
    // Every thread must be joined before the vector is destroyed, since destroying a joinable
    // std::thread ends the program. It also means the last check runs after all copies are gone.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(Bytes(source), "crossing threads");
}

// ---------------------------------------------------------------------------
// Comparison

TEST(StringCompare, OrdersBytesAsUnsignedAndStopsAtZero)
{
    // Each row states == and <; the loop derives != and <= from them, so the four operators are
    // held consistent with one another.
    struct Case {
        Text a;
        Text b;
        bool equal;
        bool less;
    };
    const Case cases[] = {
        {Null, "", true, false},         {"", Null, true, false},
        {"abc", "abc", true, false},     {"abc", "abd", false, true},
        {"abd", "abc", false, false},    {"ab", "abc", false, true},
        {"abc", "ab", false, false},     {"z", "\xE9", false, true}, // 0xE9 sorts after 'z'
        {"\xE9", "z", false, false},     {"A", "a", false, true},
        {"a\0b"s, "a\0c"s, true, false}, // both end at their first 0 byte
        {"a\0b"s, "a", true, false},     {Null, "a", false, true},
    };
    for (const Case& c : cases) {
        const String a = Make(c.a);
        const String b = Make(c.b);
        SCOPED_TRACE(testing::PrintToString(c.a) + " vs " + testing::PrintToString(c.b));
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(a != b, !c.equal);
        EXPECT_EQ(a < b, c.less);
        EXPECT_EQ(a <= b, c.less || c.equal);
    }
}

// A null pointer equals nothing here, not even a null String, although that String does equal "".
// Callers cannot use Equals(nullptr) as a test for null.
TEST(StringCompare, EqualsACString)
{
    EXPECT_TRUE(String("abc").Equals("abc"));
    EXPECT_TRUE(String().Equals(""));
    EXPECT_FALSE(String().Equals(nullptr));
    EXPECT_FALSE(String("").Equals(nullptr));
    EXPECT_FALSE(String("abc").Equals("ab"));
    EXPECT_TRUE(String("abc") == "abc");
}

TEST(StringCompare, KeysAMapInByteOrder)
{
    const std::map<String, int> map {{String("b"), 2}, {String("\xC3\xA9"), 3}, {String("B"), 1}, {String("a"), 0}};
    std::vector<std::string> order;
    for (const auto& [key, value] : map)
        order.push_back(key.CStr());
    // Plain byte order puts 'B' (0x42) before 'a' (0x61), and the lead byte 0xC3 after every ASCII
    // letter. No case folding or language rule takes part.
    EXPECT_EQ(order, (std::vector<std::string> {"B", "a", "b", "\xC3\xA9"}));
}

// ---------------------------------------------------------------------------
// Concatenation and editing

TEST(StringEdit, AppendSharesWhenOneSideIsEmpty)
{
    const String text("text");
    String null;
    // Appending nothing to null must leave it null, whether the right side is null or merely
    // empty.
    null += String();
    EXPECT_TRUE(null.IsNull());
    null += String("");
    EXPECT_TRUE(null.IsNull());

    String receiver;
    receiver += text;
    // With nothing of its own to keep, the receiver takes over the other buffer instead of copying
    // it. The same holds for a receiver that is empty but not null, checked next.
    EXPECT_EQ(receiver.CStr(), text.CStr());
    String empty("");
    empty.Append(text);
    EXPECT_EQ(empty.CStr(), text.CStr());

    String unchanged = text;
    unchanged += String();
    EXPECT_EQ(unchanged.CStr(), text.CStr());

    // Source and target are the same object here, so the old bytes have to be read before the
    // buffer they live in is replaced or released.
    String self("ab");
    self += self;
    EXPECT_EQ(Bytes(self), "abab");

    // Joining goes by length, not by terminator: "a" plus the two bytes "\0b" must give three
    // bytes.
    EXPECT_EQ(Bytes(String("a\0"s.c_str(), 1) + Make("\0b"s)), "a\0b"s);
    EXPECT_EQ(Bytes(String("x") + "y"), "xy");
    EXPECT_EQ(Bytes("x" + String("y")), "xy");
    EXPECT_EQ(Bytes(String() + static_cast<const char*>(nullptr)), Null);
    EXPECT_EQ(Bytes(String::ConcatToCString(nullptr, String())), Null);
}

TEST(StringEdit, SubstringsAndEditsFollowTheirRules)
{
    // The results are computed while the table is built, so the loop sees finished Strings. The
    // label is what identifies a failing row.
    struct Case {
        const char* what;
        String result;
        Text expected;
    };
    const String abc("abc");
    // Null and empty results differ by rule. Mid from the length onward gives null, but a count of
    // 0 at a valid start gives "". Replacing all of "aaa" by nothing gives null, while ReplaceChar
    // on null gives "". Counts are clamped to what is left: with Remove(1, 0xFFFFFFFF), start plus
    // count would wrap to 0 in 32 bits, yet the answer must be "a". Replace resumes after each
    // match, so "aaa" with aa to b gives "ba".
    const Case cases[] = {
        {"Left 2", abc.Left(2), "ab"},
        {"Left 0", abc.Left(0), ""},
        {"Left 100", abc.Left(100), "abc"},
        {"Left of null", String().Left(2), Null},
        {"Right 2", abc.Right(2), "bc"},
        {"Right 100", abc.Right(100), "abc"},
        {"Right of null", String().Right(0), Null},
        {"Mid 1", abc.Mid(1), "bc"},
        {"Mid 1,1", abc.Mid(1, 1u), "b"},
        {"Mid 1,0", abc.Mid(1, 0u), ""},
        {"Mid 1,99", abc.Mid(1, 99u), "bc"},
        {"Mid at the length", abc.Mid(3), Null},
        {"Mid past the end", abc.Mid(7, 1u), Null},
        {"Mid of empty", String("").Mid(0), Null},
        {"Insert 1", abc.Insert(1, String("x")), "axbc"},
        {"Insert 0", abc.Insert(0, String("x")), "xabc"},
        {"Insert 10", abc.Insert(10, String("x")), "abcx"},
        {"Insert null", abc.Insert(1, String()), "abc"},
        {"Insert into null", String().Insert(0, String("x")), "x"},
        {"Remove 1", abc.Remove(1), "a"},
        {"Remove 1,1", abc.Remove(1, 1u), "ac"},
        {"Remove 0,1", abc.Remove(0, 1u), "bc"},
        {"Remove 1,0", abc.Remove(1, 0u), "abc"},
        {"Remove 1,2", abc.Remove(1, 2u), "a"},
        {"Remove 1,huge", abc.Remove(1, 0xFFFFFFFFu), "a"},
        {"Remove 3", abc.Remove(3), "abc"},
        {"Remove 0", abc.Remove(0), ""},
        {"Replace a by nothing", String("aaa").Replace(String("a"), String()), Null},
        {"Replace ab by x", String("aabab").Replace(String("ab"), String("x")), "axx"},
        {"Replace aa (no overlap)", String("aaa").Replace(String("aa"), String("b")), "ba"},
        {"Replace to longer", String("a.b.c").Replace(String("."), String("::")), "a::b::c"},
        {"Replace missing", abc.Replace(String("x"), String("y")), "abc"},
        {"Replace empty from", abc.Replace(String(""), String("y")), "abc"},
        {"Replace in null", String().Replace(String("a"), String("b")), Null},
        {"Replace in empty", String("").Replace(String("a"), String("b")), ""},
        {"Replace partly empty", String("xax").Replace(String("x"), String()), "a"},
        {"ReplaceChar", String("a-b-c").ReplaceChar('-', '/'), "a/b/c"},
        {"ReplaceChar of null", String().ReplaceChar('a', 'b'), ""},
        {"ToLower", String("AbC\xC3\x89-Z").ToLower(), "abc\xC3\x89-z"},
        {"ToUpper", String("aBc\xC3\xA9-z").ToUpper(), "ABC\xC3\xA9-Z"},
        {"ToLower of null", String().ToLower(), Null},
        {"ToUpper of empty", String("").ToUpper(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(c.result), c.expected) << c.what;
}

TEST(StringEdit, JoinPutsTheSeparatorBetweenPieces)
{
    // No pieces give null. A null piece still takes its place between two separators, giving "a, ,
    // b", but if the pieces and the separator are all null, the result is null rather than empty.
    EXPECT_EQ(Bytes(String::Join({}, String(","))), Null);
    EXPECT_EQ(Bytes(String::Join({String("a")}, String(","))), "a");
    EXPECT_EQ(Bytes(String::Join({String("a"), String(), String("b")}, String(", "))), "a, , b");
    EXPECT_EQ(Bytes(String::Join({String("a"), String("b")}, String())), "ab");
    EXPECT_EQ(Bytes(String::Join({String(), String()}, String())), Null);
}

// ---------------------------------------------------------------------------
// UTF-8 repair

TEST(StringUtf8Repair, ZeroesACutOffSequenceAndKeepsTheLength)
{
    struct Case {
        std::string text;
        unsigned length;
        std::string expected;
    };
    // The bytes left of a cut character are all zeroed, not just the last one: three of the four
    // bytes of an emoji become three 0 bytes. The length is still the one asked for, so callers
    // must not expect a shorter text.
    const Case cases[] = {
        {"a\xC3\xA9", 2, "a\0"s},            // 'aé' cut inside 'é'
        {"a\xC3\xA9", 3, "a\xC3\xA9"},       // nothing cut
        {"a\xC3\xA9z", 3, "a\xC3\xA9"},      // ends on a whole sequence
        {"\xE2\x82\xAC", 2, "\0\0"s},        // '€' cut after two bytes
        {"x\xE2\x82\xAC", 2, "x\0"s},        // '€' cut after its lead
        {"\xF0\x9F\x98\x80", 3, "\0\0\0"s},  // four-byte sequence
        {"ab\x80\x80", 4, "ab\x80\x80"},     // no lead byte: left alone
        {"\xC3\xA9\x80", 3, "\xC3\xA9\x80"}, // stray continuation after a whole sequence
        {"abcd", 2, "ab"},
    };
    for (const Case& c : cases) {
        String s = Make(c.text);
        s.Truncate(c.length);
        EXPECT_EQ(Bytes(s), c.expected) << testing::PrintToString(c.text) << " to " << c.length;
    }
}

TEST(StringUtf8Repair, OnlyTheFlagRepairsAndTruncateNeverGrows)
{
    // Without the flag the lone lead byte 0xC3 stays in the text. With it the byte becomes 0, so
    // CStr() reads as "a" although Length() is still 2.
    String kept = Make("a\xC3\xA9");
    kept.Resize(2, false);
    EXPECT_EQ(Bytes(kept), "a\xC3");

    String repaired = Make("a\xC3\xA9");
    repaired.Resize(2, true);
    EXPECT_EQ(Bytes(repaired), "a\0"s);
    EXPECT_STREQ(repaired.CStr(), "a");

    // Truncate leaves a text that is already short enough as it is, whereas Resize to the same
    // kind of target pads with 0 bytes.
    String longer("ab");
    longer.Truncate(5);
    EXPECT_EQ(Bytes(longer), "ab");
    String padded("ab");
    padded.Resize(4, true);
    EXPECT_EQ(Bytes(padded), "ab\0\0"s);
}

// ---------------------------------------------------------------------------
// Trimming and simplifying

TEST(StringWhiteSpace, TrimmedAndSimplified)
{
    struct Case {
        Text text;
        Text trimmed;
        Text simplified;
    };
    // Trimmed strips the ends and keeps inner runs, while Simplified also turns each inner run
    // into one space. Blank text becomes empty, not null. The byte 0xA0 needs its context: alone
    // it is white space, but after 0xC3 it is the second half of a character, and removing it
    // would leave broken UTF-8.
    const Case cases[] = {
        {"  a b  ", "a b", "a b"},
        {"  a\t\n b  ", "a\t\n b", "a b"},
        {"\x0B\x0C\r\xA0x\xA0", "x", "x"}, // 9-13, 32 and Latin-1 160
        {"a\x08", "a\x08", "a\x08"},       // backspace is no white space
        {"   ", "", ""},
        {"", "", ""},
        {Null, Null, Null},
        {"plain", "plain", "plain"},
        // A 0xA0 byte that ends a UTF-8 character is part of it, not a no-break space.
        {"voil\xC3\xA0", "voil\xC3\xA0", "voil\xC3\xA0"},
        {"\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 ", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0",
         "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"},
        {"\xC3\xA0 \xC3\xA0", "\xC3\xA0 \xC3\xA0", "\xC3\xA0 \xC3\xA0"},
        {"a\xA0\xA0", "a", "a"}, // Latin-1 no-break spaces
        // A text that already ends inside a UTF-8 sequence: Simplified repairs it.
        {"ab \xC3", "ab \xC3", "ab \0"s},
    };
    for (const Case& c : cases) {
        const String s = Make(c.text);
        EXPECT_EQ(Bytes(s.Trimmed()), c.trimmed) << testing::PrintToString(c.text);
        EXPECT_EQ(Bytes(s.Simplified()), c.simplified) << testing::PrintToString(c.text);
    }
}

TEST(StringWhiteSpace, TrimmedSharesATextWithNothingToTrim)
{
    const String s("a b");
    // Equal pointers show that no new buffer is made when both ends are already clean.
    EXPECT_EQ(s.Trimmed().CStr(), s.CStr());
}

// ---------------------------------------------------------------------------
// Searching

TEST(StringSearch, FindsCharactersAndTexts)
{
    struct Case {
        const char* what;
        checked_value<unsigned> found;
        checked_value<unsigned> expected;
    };
    const String abc("abc");
    const String abca("abca");
    // An empty checked_value means not found. The start of LastIndexOf is itself searched and must
    // be a valid index: in "abca", 2 finds the 'a' at 0, but 4, the length, finds nothing instead
    // of being clamped. An empty search text matches at the start position as long as that lies
    // inside the text, so 2 in "abc" gives 2 and 3 gives nothing, and a null String gives nothing
    // at all.
    const Case cases[] = {
        {"IndexOf b", abc.IndexOf('b'), 1u},
        {"IndexOf B folded", abc.IndexOf('B', 0, false), 1u},
        {"IndexOf B exact", abc.IndexOf('B'), {}},
        {"IndexOf a from 1", abca.IndexOf('a', 1), 3u},
        {"IndexOf at the end", abc.IndexOf('c', 3), {}},
        {"IndexOf in null", String().IndexOf('a'), {}},
        {"IndexOf 0 byte", Make("a\0b"s).IndexOf('\0'), 1u},
        {"IndexOf non-ASCII not folded", String("\xC3\xA9").IndexOf('\xC3', 0, false), 0u},
        {"LastIndexOf a", abca.LastIndexOf('a'), 3u},
        {"LastIndexOf a from 2", abca.LastIndexOf('a', 2u), 0u},
        {"LastIndexOf A folded", abca.LastIndexOf('A', {}, false), 3u},
        {"LastIndexOf from the length", abca.LastIndexOf('a', 4u), {}},
        {"LastIndexOf missing", abca.LastIndexOf('x'), {}},
        {"LastIndexOf in empty", String("").LastIndexOf('a'), {}},
        {"IndexOfString bc", abc.IndexOfString("bc"), 1u},
        {"IndexOfString BC folded", abc.IndexOfString("BC", 0, false), 1u},
        {"IndexOfString Bc exact", abc.IndexOfString("Bc"), {}},
        {"IndexOfString empty from 2", abc.IndexOfString("", 2), 2u},
        {"IndexOfString empty from 3", abc.IndexOfString("", 3), {}},
        {"IndexOfString from 2", String("abab").IndexOfString("ab", 1), 2u},
        {"IndexOfString too long", abc.IndexOfString("abcd"), {}},
        {"IndexOfString at the end", abc.IndexOfString("c", 2), 2u},
        {"IndexOfString in null", String().IndexOfString(""), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.what << " gave " << c.found.IsValid() << "/" << c.found.Value();
}

TEST(StringSearch, StartsAndEndsWith)
{
    struct Case {
        const char* text;
        const char* affix;
        bool caseSensitive;
        bool starts;
        bool ends;
    };
    // An empty or null affix matches any text, including an empty one. An affix longer than the
    // text must fail without reading past the end, as with "ab" and "abc".
    const Case cases[] = {
        {"Hello.txt", "Hello", true, true, false},
        {"Hello.txt", "hello", true, false, false},
        {"Hello.txt", "hello", false, true, false},
        {"Hello.txt", ".TXT", false, false, true},
        {"Hello.txt", ".TXT", true, false, false},
        {"ab", "abc", false, false, false},
        {"ab", "", true, true, true},
        {"", "", true, true, true},
        {"", "a", true, false, false},
        {"ab", nullptr, true, true, true},
    };
    for (const Case& c : cases) {
        const String text(c.text);
        const String affix(c.affix);
        EXPECT_EQ(text.StartsWith(affix, c.caseSensitive), c.starts) << c.text << " / " << (c.affix ? c.affix : "null");
        EXPECT_EQ(text.EndsWith(affix, c.caseSensitive), c.ends) << c.text << " / " << (c.affix ? c.affix : "null");
    }
    EXPECT_TRUE(String().StartsWith(String()));
}

// ---------------------------------------------------------------------------
// Splitting

TEST(StringSplit, GivesOnePieceMoreThanSeparators)
{
    struct Case {
        Text text;
        std::vector<Text> pieces;
    };
    // The three commas of "a,,b," give four pieces. An empty piece in front of a separator is "",
    // but the one after a final separator is null, so "," gives an empty piece and then a null
    // one. A 0 byte is ordinary content and does not end the split.
    const Case cases[] = {
        {"a,,b,", {"a", "", "b", Null}},
        {"abc", {"abc"}},
        {"", {""}},
        {Null, {Null}},
        {",", {"", Null}},
        {",a", {"", "a"}},
        {"a,b", {"a", "b"}},
        {"a\0,b"s, {"a\0"s, "b"}},
    };
    for (const Case& c : cases) {
        // The list starts with a leftover entry to show that Split replaces what the caller passes
        // in instead of adding to it.
        std::vector<String> pieces {String("stale")};
        Make(c.text).Split(',', pieces);
        std::vector<Text> got;
        for (const String& piece : pieces)
            got.push_back(Bytes(piece));
        EXPECT_EQ(got, c.pieces) << testing::PrintToString(c.text);
    }
}

// ---------------------------------------------------------------------------
// Substitution

TEST(StringArg, FillsTheLowestPlaceholderFirst)
{
    struct Case {
        Text pattern;
        std::vector<Text> args;
        Text expected;
    };
    // One call fills one placeholder: the lowest digit present, and the leftmost of equals. For
    // "%9 %5 %5" the steps are "%9 p %5", then "%9 p q", then "r p q". With no placeholder the
    // argument is appended. A null argument still uses up its placeholder, so "%1" becomes empty,
    // but null added to null stays null.
    const Case cases[] = {
        {"%2 %1", {"a", "b"}, "b a"},
        {"%1%1", {"x"}, "x%1"},
        {"Value", {"5"}, "Value5"},
        {"100%", {"x"}, "100%x"},
        {"%1", {"%0", "y"}, "y"}, // what an argument brings in is seen by the next
        {"%1 %0", {"a"}, "%1 a"},
        {"%12", {"x"}, "x2"}, // one digit only
        {"%%1", {"x"}, "%x"}, // no escape
        {"%", {"x"}, "%x"},
        {"", {"x"}, "x"},
        {Null, {"x"}, "x"},
        {Null, {Null}, Null},
        {"%1", {Null}, ""},
        {"a%1b", {""}, "ab"},
        {"%9 %5 %5", {"p", "q", "r"}, "r p q"},
        {"%a%1", {"x"}, "%ax"},
        {"50%1", {"\0z"s}, "50\0z"s},
    };
    for (const Case& c : cases) {
        String s = Make(c.pattern);
        // Each result is the pattern for the next argument, so the order of the arguments matters
        // and inserted text can itself be matched.
        for (const Text& arg : c.args)
            s = s.Arg(Make(arg));
        EXPECT_EQ(Bytes(s), c.expected) << testing::PrintToString(c.pattern);
    }
}

TEST(StringArg, EveryArgumentKindFormatsItsValue)
{
    const String p("<%1>");
    struct Case {
        String result;
        const char* expected;
    };
    // The width counts digits and leaves out the sign, so -255 at width 5 is -00255, and a longer
    // number is not cut. Negative values depend on type and base: int and 64-bit values show their
    // bit pattern in base 16, so -1 is FFFFFFFF for int, while short keeps a minus sign. Base 2
    // works for int, but a 64-bit 255 in base 2 comes out in decimal.
    const Case cases[] = {
        {p.ArgCString("c"), "<c>"},
        {p.ArgCString(nullptr), "<>"},
        {p.ArgChar('z'), "<z>"},
        {p.ArgShort(-5), "<-5>"},
        {p.ArgShort(-1, 16), "<-1>"},
        {p.ArgUShort(65535, 16), "<FFFF>"},
        {p.ArgInt(-1, 16), "<FFFFFFFF>"},
        {p.ArgInt(-255, 10, 5u), "<-00255>"},
        {p.ArgInt(-255, 2), "<-11111111>"},
        {p.ArgUInt(4294967295u), "<4294967295>"},
        {p.ArgUInt(10, 16, 4u), "<000A>"},
        {p.ArgInt64(-5, 10, 4u), "<-0005>"},
        {p.ArgInt64(INT64_MIN), "<-9223372036854775808>"},
        {p.ArgInt64(-1, 16), "<FFFFFFFFFFFFFFFF>"},
        {p.ArgInt64(255, 2), "<255>"},
        {p.ArgInt64(255, 16, 4u), "<00FF>"},
        {p.ArgUInt64(255, 16), "<FF>"},
        {p.ArgUInt64(UINT64_MAX), "<18446744073709551615>"},
        {p.ArgUInt64(7, 10, 3u), "<007>"},
        {p.ArgInt64(12345, 10, 2u), "<12345>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(c.result), c.expected);

    // The separator depends on the user's settings, so the expected texts are built around it; a
    // fixed '.' would fail on some machines.
    const std::string sep(1, String::DecimalSeparator());
    EXPECT_EQ(Bytes(p.ArgFloat(0.25f, 2)), "<0" + sep + "25>");
    // A double keeps its own precision.
    EXPECT_EQ(Bytes(p.ArgDouble(0.1, 17)), "<0" + sep + "10000000000000001>");
    // The float nearest 0.1 is about 0.10000000149, so 17 decimals reveal the narrower type. The
    // double above shows its own, much smaller error.
    EXPECT_EQ(Bytes(p.ArgFloat(0.1f, 17)), "<0" + sep + "10000000149011612>");
}

// ---------------------------------------------------------------------------
// Number formatting

TEST(StringNumber, FormatsIntegersInEveryBase)
{
    struct Case {
        String result;
        std::string expected;
    };
    // A base outside 2 to 36 falls back to decimal. Unlike ArgInt, Number writes negative values
    // as sign and magnitude in each base tested. The smallest int is the hard case, because its
    // magnitude 2147483648 does not fit an int, yet base 16 must give -80000000. It is spelled as
    // a subtraction since 2147483648 is not an int literal.
    const Case cases[] = {
        {String::Number(0), "0"},
        {String::Number(-255, 16), "-FF"},
        {String::Number(-5, 10, 3u), "-005"},
        {String::Number(7, 2, 8u), "00000111"},
        {String::Number(255, 99), "255"},
        {String::Number(255, 1), "255"},
        {String::Number(255, 0), "255"},
        {String::Number(-2147483647 - 1), "-2147483648"},
        {String::Number(-2147483647 - 1, 16), "-80000000"},
        {String::Number(-2147483647 - 1, 2), "-1" + std::string(31, '0')},
        {String::Number(2147483647, 36), "ZIK0ZJ"},
        {String::Number(35, 36), "Z"},
        {String::Number(12345, 10, 2u), "12345"},
        {String::Number(0, 10, 3u), "000"},
        {String::Number(5, 10, 0u), "5"},
        {String::NumberUnsigned(4294967295u, 2), std::string(32, '1')},
        {String::NumberUnsigned(4294967295u, 16), "FFFFFFFF"},
        {String::NumberUnsigned(4294967295u), "4294967295"},
        {String::NumberUnsigned(8, 8, 4u), "0010"},
        {String::NumberUnsigned(8, 37), "8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(c.result), c.expected);
}

TEST(StringNumber, FormatsFloatsWithTheSeparator)
{
    struct Case {
        double value;
        int precision;
        checked_value<char> letter;
        char separator;
        const char* expected;
    };
    // Precision -1 means the default of six decimals. A letter that is not a known floating
    // format, such as 'x' or 0, gives fixed notation. The separator replaces the decimal point
    // whatever character it is. -1.25 is exact in binary, so one decimal is a true tie and rounds
    // to the even digit, -1.2.
    const Case cases[] = {
        {0.5, -1, {}, '.', "0.500000"},    {0.5, -1, {}, ',', "0,500000"},  {1.0, 2, 'x', '.', "1.00"},
        {1.0, 2, '\0', '.', "1.00"},       {1.5, 1, 'f', ',', "1,5"},       {1234.5, 2, 'e', ',', "1,23e+03"},
        {1234.5, 2, 'E', '.', "1.23E+03"}, {0.0001, 3, 'g', '.', "0.0001"}, {1e20, 3, 'G', '.', "1E+20"},
        {2.0, 0, 'F', '.', "2"},           {-1.25, 1, {}, '.', "-1.2"},     {1.5, 1, {}, ';', "1;5"},
        {-0.0, 1, {}, '.', "-0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(StringDetail::FormatFloating(c.value, c.precision, c.letter, c.separator)), c.expected)
            << c.value << " %." << c.precision << " sep " << c.separator;
    }
}

TEST(StringNumber, PrecisionIsCappedAt99)
{
    // 150 is cut to 99, and -2 also ends up at 99, unlike -1, which selects the default.
    for (int precision : {99, 150, -2}) {
        const String text = StringDetail::FormatFloating(1.0, precision, {}, '.');
        EXPECT_EQ(Bytes(text), "1." + std::string(99, '0')) << precision;
    }
    const String huge = StringDetail::FormatFloating(1e300, 99, {}, '.');
    // 1e300 has 301 digits before the separator, so fixed notation needs 401 characters. Any
    // buffer used for formatting has to hold at least that much plus the sign and terminator.
    EXPECT_EQ(huge.Length(), 301u + 1u + 99u);
}

TEST(StringNumber, NumberFloatUsesTheUsersSeparator)
{
    EXPECT_EQ(String::DecimalSeparator(), Platform::Os::UserDecimalSeparator());
    EXPECT_EQ(Bytes(String::NumberFloat(0.5f)),
              Bytes(StringDetail::FormatFloating(0.5, -1, {}, String::DecimalSeparator())));
    // Both sides widen 0.1f to double, so they format the same value. Writing 0.1 on the second
    // line would differ at nine significant digits.
    EXPECT_EQ(Bytes(String::NumberFloat(0.1f, 9, 'g')),
              Bytes(StringDetail::FormatFloating(0.1f, 9, 'g', String::DecimalSeparator())));
}

// ---------------------------------------------------------------------------
// Number-text normalisation and parsing

TEST(StringNumberText, NormalisesSeparatorsAndFullWidthForms)
{
    struct Case {
        Text text;
        char decimalPoint;
        char separator;
        Text expected;
    };
    // '.', ',' and the given separator all turn into the decimal point asked for, so "1;5" with
    // separator ';' reads as "1.5". Outer white space is dropped. An empty text gives null but a
    // blank one gives "", a difference that the callers' handling of missing numbers can rest on.
    const Case cases[] = {
        {"", '.', '.', Null},
        {Null, '.', '.', Null},
        {" 1,5 ", '.', '.', "1.5"},
        {"1.5", '.', '.', "1.5"},
        {"1.5", ',', ',', "1,5"},
        {"1,5", ',', '.', "1,5"},
        {"1;5", '.', ';', "1.5"},
        {"1'5", ',', '\'', "1,5"},
        {"   ", '.', '.', ""},
        {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x8E\xEF\xBC\x95", '.', '.', "12.5"}, // １２．５
        {"\xEF\xBC\x91\xE3\x80\x82\xEF\xBC\x95", ',', ',', "1,5"},              // １。５
        {"\xEF\xBC\x8D\xEF\xBC\x97", '.', '.', "-7"},                           // －７
        {"\xE2\x88\x92"
         "3",
         '.', '.', "-3"},                             // −3
        {"\xEF\xBC\x90\xEF\xBC\x99", '.', '.', "09"}, // ０９
        {"\xC3\xA9"
         "1",
         '.', '.',
         "\xC3\xA9"
         "1"},                        // other text stays
        {"1\xFF", '.', '.', "1\xFF"}, // not UTF-8: stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(StringDetail::NormalizeNumberText(Make(c.text), c.decimalPoint, c.separator)), c.expected)
            << testing::PrintToString(c.text) << " point " << c.decimalPoint << " sep " << c.separator;
    }
}

TEST(StringParse, ToInt)
{
    struct Case {
        Text text;
        int base;
        checked_value<int> expected;
    };
    // Empty, null and blank texts count as a valid 0, but a sign without digits does not. The
    // whole text must be used up, so "12abc", "1 2" and a trailing 0 byte fail. Overflow fails
    // instead of wrapping: 4294967296 would become 0 in 32 bits. A base outside 2 to 36 is an
    // error here, though formatting falls back to decimal, and "0x" is not accepted as a prefix in
    // base 16.
    const Case cases[] = {
        {"", 10, 0},
        {Null, 10, 0},
        {"   ", 10, 0},
        {" -42 ", 10, -42},
        {"+7", 10, 7},
        {"12abc", 10, {}},
        {"2147483647", 10, 2147483647},
        {"2147483648", 10, {}},
        {"-2147483648", 10, -2147483647 - 1},
        {"-2147483649", 10, {}},
        {"4294967296", 10, {}},
        {"99999999999", 10, {}},
        {"1,5", 10, {}},
        {"1.5", 10, {}},
        {"-", 10, {}},
        {"+", 10, {}},
        {"+-1", 10, {}},
        {"- 1", 10, {}},
        {"1 2", 10, {}},
        {"ff", 16, 255},
        {"-FF", 16, -255},
        {"7fffffff", 16, 2147483647},
        {"80000000", 16, {}},
        {"0x10", 16, {}},
        {"z", 36, 35},
        {"12", 2, {}},
        {"101", 2, 5},
        {"10", 1, {}},
        {"10", 37, {}},
        {"\t12\n", 10, 12},
        {"\xEF\xBC\x91\xEF\xBC\x92", 10, 12}, // １２
        {"\xEF\xBC\x8D\xEF\xBC\x95", 10, -5}, // －５
        {"1\0"s, 10, {}},
    };
    for (const Case& c : cases) {
        const checked_value<int> got = Make(c.text).ToInt(c.base);
        EXPECT_EQ(got, c.expected) << testing::PrintToString(c.text) << " base " << c.base << " gave " << got.IsValid()
                                   << "/" << got.Value();
    }
}

TEST(StringParse, ToUnsigned)
{
    struct Case {
        Text text;
        int base;
        checked_value<unsigned> expected;
    };
    // Empty and blank texts are invalid here, whereas ToInt reads them as 0. Any minus sign is
    // refused, even in "-0". 42949672950 is ten times the largest value, which checks the overflow
    // test on the multiplication as well as on the added digit.
    const Case cases[] = {
        {"", 10, {}},
        {Null, 10, {}},
        {"   ", 10, {}},
        {"4294967295", 10, 4294967295u},
        {"4294967296", 10, {}},
        {"42949672950", 10, {}},
        {"-1", 10, {}},
        {"-0", 10, {}},
        {"+1", 10, 1u},
        {" 3 ", 10, 3u},
        {"ff", 16, 255u},
        {"FF", 16, 255u},
        {"ffffffff", 16, 4294967295u},
        {"100000000", 16, {}},
        {"0x10", 16, {}},
        {"1.0", 10, {}},
    };
    for (const Case& c : cases) {
        const checked_value<unsigned> got = Make(c.text).ToUnsigned(c.base);
        EXPECT_EQ(got, c.expected) << testing::PrintToString(c.text) << " base " << c.base << " gave " << got.IsValid()
                                   << "/" << got.Value();
    }
}

TEST(StringParse, ToDoubleAndToFloat)
{
    struct Case {
        Text text;
        checked_value<double> expected;
    };
    // Blank text is a valid 0.0 but empty text is invalid, so the two must not be merged before
    // parsing. Both '.' and ',' are read as the decimal point, and anything left after the number,
    // including a 0 byte, makes the text invalid.
    const Case cases[] = {
        {"", {}},
        {Null, {}},
        {"   ", 0.0},
        {"1,5", 1.5},
        {"1.5", 1.5},
        {" -2.25 ", -2.25},
        {"1.5x", {}},
        {"1.5 x", {}},
        {"1e3", 1000.0},
        {"1.2.3", {}},
        {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x8E\xEF\xBC\x95", 12.5}, // １２．５
        {"\xE2\x88\x92"
         "0.5",
         -0.5}, // −0.5
        {"1.5\0"s, {}},
        {"abc", {}},
    };
    for (const Case& c : cases) {
        const checked_value<double> got = Make(c.text).ToDouble();
        EXPECT_EQ(got, c.expected) << testing::PrintToString(c.text) << " gave " << got.IsValid() << "/" << got.Value();
        const checked_value<float> narrow = Make(c.text).ToFloat();
        EXPECT_EQ(narrow.IsValid(), c.expected.IsValid()) << testing::PrintToString(c.text);
        // Both values are dereferenced below, which needs them to be valid.
        if (narrow) {
            EXPECT_EQ(*narrow, static_cast<float>(*c.expected));
        }
    }
}

TEST(StringParse, ToFloatNarrowsLikeTheHardware)
{
    // Out of range is not an error: too large gives an infinity and too small gives 0, both valid
    // results. A caller that needs a finite number has to check for that itself.
    EXPECT_EQ(String("1e39").ToFloat(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(String("-1e39").ToFloat(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(String("3.4028235e38").ToFloat(), std::numeric_limits<float>::max());
    // Above FLT_MAX but below the half-way point to 2^128: rounds down to FLT_MAX.
    EXPECT_EQ(String("3.40282356e38").ToFloat(), std::numeric_limits<float>::max());
    // The half-way point between the largest float and 2^128 is about 3.40282357e38. This value
    // lies above it and so rounds to infinity, while the one before lies just below.
    EXPECT_EQ(String("3.4028236e38").ToFloat(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(String("1e-50").ToFloat(), 0.0f);
    EXPECT_FALSE(String("nan").ToFloat().IsValid());
    EXPECT_TRUE(String("1e400").ToDouble().IsValid());
    EXPECT_TRUE(std::isinf(String("1e400").ToDouble().Value()));
}

// With a ',' C locale the same texts still read, and shown numbers keep the user's separator.
TEST(StringParse, WorksUnderACommaCLocale)
{
    const auto locales = TestLocales::Build("de_DE", "UTF-8");
    if (!locales)
        GTEST_SKIP() << "localedef is not available";
    const char* oldPath = std::getenv("LOCPATH");
    // The value is copied because the setenv call that follows may invalidate the pointer from
    // getenv. After that, oldPath serves just to tell whether the variable was set.
    const std::string saved = oldPath ? oldPath : "";
    // LOCPATH has to name the built locale while newlocale loads it. It is put back straight
    // afterwards, ahead of the assertion, so that a failed load does not leave the environment
    // changed for later tests.
    setenv("LOCPATH", locales->c_str(), 1);
    locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (oldPath)
        setenv("LOCPATH", saved.c_str(), 1);
    else
        unsetenv("LOCPATH");
    ASSERT_NE(german, static_cast<locale_t>(0));
    // uselocale switches the calling thread alone, so the locale of the rest of the process is
    // untouched.
    const locale_t previous = uselocale(german);

    // Proves that the ',' locale is really in force; without this the parsing checks below could
    // pass under the plain C locale and show nothing.
    EXPECT_EQ(Platform::Os::CurrentDecimalPoint(), ',');
    EXPECT_EQ(String("1.5").ToDouble(), 1.5);
    EXPECT_EQ(String("1,5").ToDouble(), 1.5);
    EXPECT_EQ(String("-0.25").ToFloat(), -0.25f);
    EXPECT_EQ(String(" 12 ").ToInt(), 12);
    const std::string sep(1, String::DecimalSeparator());
    EXPECT_EQ(Bytes(String::NumberFloat(0.5f)), "0" + sep + "500000");

    // The thread has to leave the locale before it is freed, since freeing a locale still in use
    // is undefined behaviour.
    uselocale(previous);
    freelocale(german);
}

// The separator is read while the program loads: a fresh process under a ',' locale shows and reads ','.
TEST(StringNumber, SeparatorIsReadAtLoadFromTheEnvironment)
{
    const auto locales = TestLocales::Build("de_DE", "UTF-8");
    if (!locales)
        GTEST_SKIP() << "localedef is not available";
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // re-runs the program, so it loads afresh
    const char* oldPath = std::getenv("LOCPATH");
    const char* oldNumeric = std::getenv("LC_NUMERIC");
    const char* oldAll = std::getenv("LC_ALL");
    // All three values are copied before the first setenv, which may invalidate the pointers. An
    // unset variable is stored as "", so the pointers are still needed below to tell unset from
    // empty.
    const std::string saved[] = {oldPath ? oldPath : "", oldNumeric ? oldNumeric : "", oldAll ? oldAll : ""};
    setenv("LOCPATH", locales->c_str(), 1);
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    // LC_ALL overrides LC_NUMERIC, so a value inherited from the shell would hide the German
    // setting.
    unsetenv("LC_ALL");
    // The child process inherits the environment set above, so those calls must come first. Its
    // checks are folded into the exit code because test failures inside the child would not reach
    // the parent. The last check requires the C library's own decimal point to be still '.', so
    // the ',' can only come from the user's setting.
    EXPECT_EXIT(
        {
            const bool ok = String::DecimalSeparator() == ',' && String::NumberFloat(0.5f) == "0,500000" &&
                            String("%1").ArgDouble(-1.25, 2, 'e') == "-1,25e+00" && String("1,5").ToDouble() == 1.5 &&
                            String("1.5").ToDouble() == 1.5 && std::string(std::localeconv()->decimal_point) == ".";
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    oldPath ? setenv("LOCPATH", saved[0].c_str(), 1) : unsetenv("LOCPATH");
    oldNumeric ? setenv("LC_NUMERIC", saved[1].c_str(), 1) : unsetenv("LC_NUMERIC");
    // LC_ALL was removed above, so it needs action here just when it had a value before.
    if (oldAll)
        setenv("LC_ALL", saved[2].c_str(), 1);
}

// ---------------------------------------------------------------------------
// Wide text

TEST(StringWide, ConvertsUtf8ToExactUnitsAndBack)
{
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    // Each row is checked in both directions. The emoji is one character of four bytes but two
    // UTF-16 units, a surrogate pair, so the unit count is neither the byte count nor the
    // character count.
    const Case cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA9\xE2\x82\xAC", u"\x00E9\x20AC"},
        {"\xF0\x9F\x98\x80!", u"\xD83D\xDE00!"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", u"\x65E5\x672C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideOf(Make(c.bytes).ToWide(String::Utf8)), c.units) << testing::PrintToString(c.bytes);
        EXPECT_EQ(Bytes(String::FromWide(c.units.c_str(), String::Utf8)), c.bytes) << testing::PrintToString(c.bytes);
    }
}

TEST(StringWide, EdgeCasesAndFailures)
{
    const auto empty = String().ToWide(String::Utf8);
    // Even a null String converts to a real array holding just the terminator, so callers can read
    // the first unit without a null check.
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty[0], u'\0');
    EXPECT_EQ(WideOf(String("").ToWide()), u"");
    // Malformed input gives an empty result, not the part before the error: the 'a' is lost too.
    // From the result alone this cannot be told apart from converting an empty text.
    EXPECT_EQ(WideOf(String("a\xC3").ToWide(String::Utf8)), u"");    // cut-off sequence
    EXPECT_EQ(WideOf(String("\xC0\x80").ToWide(String::Utf8)), u""); // overlong
    EXPECT_EQ(WideOf(Make("ab\0cd"s).ToWide(String::Utf8)), u"ab");  // ends at its first 0 byte

    EXPECT_EQ(Bytes(String::FromWide(nullptr)), Null);
    EXPECT_EQ(Bytes(String::FromWide(u"")), "");
    // Written as numbers because a string literal cannot name a lone surrogate. FromWide reports
    // this failure as null, while a genuinely empty input gives "", so here the two can be told
    // apart.
    const char16_t unpaired[] = {u'a', 0xD800, 0};
    EXPECT_EQ(Bytes(String::FromWide(unpaired, String::Utf8)), Null);

    EXPECT_EQ(CountNullTerminated(nullptr), 0u);
    EXPECT_EQ(CountNullTerminated(u""), 0u);
    EXPECT_EQ(CountNullTerminated(u"abc"), 3u);
}

TEST(StringWide, CodePage932AndTheSystemCodePage)
{
    EXPECT_EQ(WideOf(String("\x93\xFA\x96\x7B").ToWide(String::ShiftJis)), u"\x65E5\x672C");
    EXPECT_EQ(WideOf(String("\xB1").ToWide(String::ShiftJis)), u"\xFF71");
    // 0x93 opens a two-byte character, as in the first row, so on its own it is cut off and the
    // conversion fails. 0xB1 above is complete as a single byte.
    EXPECT_EQ(WideOf(String("\x93").ToWide(String::ShiftJis)), u"");

    // Anything but 1 and 3 reads the system code page, and FromWide writes it for anything but 1.
    EXPECT_EQ(WideOf(String("plain").ToWide(String::SystemAnsi)), u"plain");
    EXPECT_EQ(WideOf(String("plain").ToWide(7)), u"plain");
    EXPECT_EQ(Bytes(String::FromWide(u"plain", String::SystemAnsi)), "plain");
    EXPECT_EQ(Bytes(String::FromWide(u"plain", String::ShiftJis)), "plain");
    const String utf8("\xC3\xA9");
    const auto viaAnsi = Platform::Os::AnsiToUtf16(utf8.CStr());
    // The expected text comes from the platform call itself, because the meaning of these two
    // bytes depends on the system code page. A failed conversion has to appear as empty text.
    EXPECT_EQ(WideOf(utf8.ToWide(String::SystemAnsi)), viaAnsi.value_or(u""));
}

TEST(StringWide, PrintsForTestMessages)
{
    std::ostringstream out;
    // A null String prints as nothing and must not put the stream into a failed state, which would
    // swallow the rest of a message.
    out << String("abc") << '|' << String();
    EXPECT_EQ(out.str(), "abc|");
}

} // namespace
