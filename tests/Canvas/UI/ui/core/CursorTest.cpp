/*
 * Exercises cursors by kind and variant against the process-wide platform factory, whose stored
 * planes and creation count show what was really made. Most tests ask for a cursor, take its
 * native handle and read the pixels behind it through the small helpers. Platform state such as
 * the failure switch, the current cursor and the position is shared between tests. The last test
 * needs no fixture, since it only parses cursor text held in memory.
 */
#include "ui/core/Cursor.h"

#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/CursorShapes.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using UI::Cursor;
using UI::Native::CursorPlanes;
using UI::Native::PlatformSupportFactory;

PlatformSupportFactory& Platform()
{
    return PlatformSupportFactory::Instance();
}

// A missing entry is recorded as a failure, but the caller still gets a valid reference to a
// static empty set, so the test runs on instead of reading through null.
const CursorPlanes& PlanesOf(const Cursor& cursor)
{
    const CursorPlanes* planes = Platform().GetCursorPlanes(cursor.GetNativeHandle());
    EXPECT_NE(planes, nullptr);
    static const CursorPlanes none;
    return planes != nullptr ? *planes : none;
}

bool Bit(const std::array<uint8_t, CursorPlanes::kPlaneBytes>& plane, int x, int y)
{
    // A row is 32 pixels in 4 bytes, with the leftmost pixel in the top bit. For x 10, y 2 that is
    // byte 2 * 4 + 1 = 9 and mask 0x80 >> 2 = 0x20.
    return (plane[size_t(y * 4 + x / 8)] & (0x80u >> (x % 8))) != 0;
}

class CursorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded("CanvasUIResources")); }
};

TEST_F(CursorTest, EachCombinationMakesOneNativeCursorForTheProcess)
{
    // The arrow is made before the count is read, so it does not add to the difference.
    Cursor::SharedArrow();
    const int before = Platform().CreatedCursorCount();
    for (int round = 0; round < 3; ++round) {
        // The round doubles as the variant: these kinds look the same in all three, so rounds two
        // and three must add nothing.
        for (unsigned kind : {8u, 10u, 12u, 13u, 17u, 18u})
            Cursor::FromKind(kind, round);
        for (unsigned kind : {14u, 15u, 16u, 19u, 20u}) {
            for (int variant = 0; variant < 3; ++variant)
                EXPECT_EQ(Cursor::FromKind(kind, variant).GetKind(), kind);
        }
    }
    // 8, 10, 12, 13, one hand for 17 and 18, three each for 14, 15, 16, 19 and 20.
    EXPECT_EQ(Platform().CreatedCursorCount() - before, 20);
    EXPECT_EQ(Cursor::FromKind(17).GetNativeHandle(), Cursor::FromKind(18).GetNativeHandle());
}

// A set bit in both planes inverts the screen. Kind 14 has its 5 x 5 square at (8, 8): variant 1
// marks row 10 and column 10, a plus, variant 2 only row 10, a minus. For kind 16 both lines move
// to 12. Every other pixel, the unmarked ones of the square included, must match variant 0.
TEST_F(CursorTest, BadgesInvertOnlyTheirSquare)
{
    for (unsigned kind : {14u, 15u, 16u}) {
        const CursorPlanes plain = PlanesOf(Cursor::FromKind(kind, 0));
        const int origin = kind == 16 ? 10 : 8;
        for (int variant : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " variant " << variant);
            const CursorPlanes badged = PlanesOf(Cursor::FromKind(kind, variant));
            EXPECT_EQ(badged.hotspot, plain.hotspot);
            for (int y = 0; y < CursorPlanes::kSide; ++y) {
                for (int x = 0; x < CursorPlanes::kSide; ++x) {
                    const int dx = x - origin;
                    const int dy = y - origin;
                    const bool inSquare = dx >= 0 && dx < 5 && dy >= 0 && dy < 5;
                    const bool marked = inSquare && (dy == 2 || (variant == 1 && dx == 2));
                    if (marked) {
                        EXPECT_TRUE(Bit(badged.andPlane, x, y) && Bit(badged.xorPlane, x, y)) << x << "," << y;
                    } else {
                        EXPECT_EQ(Bit(badged.andPlane, x, y), Bit(plain.andPlane, x, y)) << x << "," << y;
                        EXPECT_EQ(Bit(badged.xorPlane, x, y), Bit(plain.xorPlane, x, y)) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(CursorTest, EqualityIsKindAndVariantAndFailuresGiveTheArrow)
{
    // Equality and sharing are separate: two variants of kind 12 compare unequal though they use
    // one native handle.
    EXPECT_FALSE(Cursor::FromKind(12, 2) == Cursor::FromKind(12, 0));
    EXPECT_EQ(Cursor::FromKind(12, 2).GetNativeHandle(), Cursor::FromKind(12, 0).GetNativeHandle());
    const Cursor unknown = Cursor::FromKind(25, 0);
    EXPECT_EQ(unknown.GetKind(), 0u);
    EXPECT_EQ(unknown.GetNativeHandle(), Cursor::SharedArrow());
    EXPECT_TRUE(unknown == Cursor());
    // A variant out of range falls back to kind 0, just as an unknown kind does.
    EXPECT_EQ(Cursor::FromKind(19, 7).GetKind(), 0u);
    EXPECT_EQ(Cursor::FromKind(9).GetKind(), 9u);

    // A bitmap the platform refuses: the arrow, never destroyed.
    const CursorPlanes blank = UI::DrawCursorPlanes(nullptr, 0, {0, 0});
    // The switch lives in the shared factory. Only EXPECT checks stand between here and the reset,
    // so no early return can leave it on for later tests.
    Platform().SetCursorCreationFails(true);
    const auto failed = UI::CustomCursorResource::FromBitmap({32, 32}, {0, 0}, blank.andPlane.data(),
                                                             blank.xorPlane.data(), 0, {0, 0});
    EXPECT_FALSE(failed->IsValid());
    EXPECT_EQ(failed->GetHandle(), Cursor::SharedArrow());
    EXPECT_EQ(Cursor::FromKind(1).GetNativeHandle(), Cursor::SharedArrow());
    Platform().SetCursorCreationFails(false);
    // Creation works again by now, so the invalid result comes from the resource number itself.
    EXPECT_FALSE(UI::CustomCursorResource::FromResource(499)->IsValid());
}

TEST_F(CursorTest, ApplyMakesTheHandleCurrentAndThePositionFallsBackToZero)
{
    const Cursor wand = Cursor::FromKind(20, 1);
    wand.Apply();
    EXPECT_EQ(Platform().GetCurrentCursor(), wand.GetNativeHandle());
    EXPECT_EQ(PlanesOf(wand).hotspot, (UI::Point {5, 4}));
    Cursor::ApplyArrow();
    EXPECT_EQ(Platform().GetCurrentCursor(), Cursor::SharedArrow());
    // A non-zero point is read back first, so the later (0, 0) cannot be a value that was there
    // all along.
    Platform().SetCursorPosition(UI::Point {12, 34});
    EXPECT_EQ(Cursor::GetCursorScreenPosition(), (UI::Point {12, 34}));
    Platform().SetCursorPosition({});
    EXPECT_EQ(Cursor::GetCursorScreenPosition(), (UI::Point {0, 0}));
}

TEST(CursorFile, ReadsOnlyTheExactForm)
{
    std::string rows;
    // Row 3 is all 'x' and the others all '.', each with its newline: 32 rows of 33 bytes.
    for (int i = 0; i < 32; ++i)
        rows += std::string(32, i == 3 ? 'x' : '.') + "\n";
    auto read = [](const std::string& text) {
        return UI::ReadCursorFile(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    const auto planes = read("hotspot 3 4\n" + rows);
    ASSERT_TRUE(planes.has_value());
    EXPECT_EQ(planes->hotspot, (UI::Point {3, 4}));
    EXPECT_TRUE(Bit(planes->andPlane, 31, 3) && Bit(planes->xorPlane, 31, 3));
    EXPECT_FALSE(Bit(planes->xorPlane, 0, 4));
    // Each text breaks one rule: last newline, hotspot range 0..31, stray blanks, NULs, digits,
    // sign, missing number, extra rows, unknown character, empty file. The length 14 keeps the two
    // NULs in the string, and substr(33) drops the first good row for the '?' row.
    for (const std::string& bad :
         {"hotspot 3 4\n" + rows.substr(0, rows.size() - 1), "hotspot 32 0\n" + rows, "hotspot 3 4 \n" + rows,
          std::string("hotspot 3 4\0\0\n", 14) + rows, "hotspot  3 4\n" + rows, "hotspot 3 123\n" + rows,
          "hotspot 3 -4\n" + rows, "hotspot 3\n" + rows, "hotspot 3 4\n" + rows + rows,
          "hotspot 3 4\n" + std::string(32, '?') + "\n" + rows.substr(33), std::string()})
        EXPECT_FALSE(read(bad).has_value());
}

} // namespace
