// The skin generator's captions: words drawn inside their rect only, placed as asked, refused with
// the row's line when they do not fit, and the same bytes on every run; and the grips drawn beside
// them, dots where the row asks.

#include "support/ScratchFolder.h"

#include "ui/controls/PngDecoder.h"
#include "ui/core/DIBits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A 60 x 20 plate; the caption rows add their keys to it.
const std::string kPlate = "60\t20\tplate\tradius=3";
const std::string kColors = "\tComboBoxFillColor,ComboBoxOutlineColor";

std::vector<uint8_t> Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Text(const fs::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SkinCaptions : testing::Test {
    ScratchFolder folder {"skin-captions"};
    fs::path manifest = folder.path / "manifest.tsv";
    fs::path errors = folder.path / "errors.txt";

    // Runs the generator on the rows into the named output folder; its exit status.
    int Generate(const std::string& rows, const std::string& out = "out")
    {
        std::ofstream(manifest, std::ios::trunc) << rows;
        const std::string command = std::string(VESK_SKINGEN) + " " + manifest.string() + " " +
                                    (folder.path / out).string() + " 2>" + errors.string();
        return std::system(command.c_str());
    }
    std::shared_ptr<UI::DIBits> Image(const std::string& name, const std::string& out = "out")
    {
        const std::vector<uint8_t> bytes = Bytes(folder.path / out / "UI/png" / name);
        return bytes.empty() ? nullptr : UI::DecodePng(bytes.data(), bytes.size());
    }
};

// Pixels that differ from the plain plate, as a count inside and outside the rect x 10..49, y 4..15.
struct Ink {
    int inside = 0, outside = 0, leftHalf = 0, rightHalf = 0;
};
Ink Compare(const UI::DIBits& plain, const UI::DIBits& captioned)
{
    Ink ink;
    for (int y = 0; y < plain.Height(); ++y)
        for (int x = 0; x < plain.Width(); ++x) {
            if (plain.At(x, y) == captioned.At(x, y))
                continue;
            const bool in = x >= 10 && x < 50 && y >= 4 && y < 16;
            (in ? ink.inside : ink.outside)++;
            (x < 30 ? ink.leftHalf : ink.rightHalf)++;
        }
    return ink;
}

TEST_F(SkinCaptions, CaptionsAreDrawnInsideTheirRectWhereTheyAreAligned)
{
    struct Case {
        const char* keys;
        bool left, right; // ink expected in the rect's left and right halves
    };
    const Case cases[] = {
        {"caption=LFO 1;caption_rect=10,4,40,12", true, true},
        {"caption=LFO 1;font=bold;caption_rect=10,4,40,12;caption_color=#FF2000", true, true},
        {"caption=M;size=8;caption_rect=10,4,40,12;align=left", true, false},
        {"caption=M;size=8;caption_rect=10,4,40,12;align=right", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_EQ(
            Generate("plain.png\t" + kPlate + kColors + "\nworded.png\t" + kPlate + ";" + c.keys + kColors + "\n"), 0)
            << Text(errors);
        const auto plain = Image("plain.png"), worded = Image("worded.png");
        ASSERT_TRUE(plain && worded);
        const Ink ink = Compare(*plain, *worded);
        EXPECT_GT(ink.inside, 10);
        EXPECT_EQ(ink.outside, 0);
        EXPECT_EQ(ink.leftHalf > 0, c.left);
        EXPECT_EQ(ink.rightHalf > 0, c.right);
    }
    // The colour is the one asked for: inside a thick stem the caption is that red.
    ASSERT_EQ(Generate("a.png\t" + kPlate + ";caption=I;font=bold;size=20;caption_color=#FF2000" + kColors + "\n"), 0)
        << Text(errors);
    const auto red = Image("a.png");
    uint32_t reddest = 0;
    for (int y = 0; y < red->Height(); ++y)
        for (int x = 0; x < red->Width(); ++x)
            if (((red->At(x, y) >> 16) & 0xFFu) > ((reddest >> 16) & 0xFFu))
                reddest = red->At(x, y);
    EXPECT_EQ(reddest & 0xFFFFFFu, 0xFF2000u);
}

TEST_F(SkinCaptions, CaptionsThatDoNotFitAreRefusedWithTheirLine)
{
    struct Case {
        const char* keys;
        const char* message; // part of what the generator says
    };
    const Case cases[] = {
        {"caption=Master Effects;size=9", "\"Master Effects\" is "},
        {"caption=Sends;size=9;caption_rect=0,0,20,20", "its rect 20"},
        {"caption=Hg;size=14;caption_rect=0,0,60,10", "pixels tall"},
        {"caption=A;caption_rect=50,0,20,20", "inside the image"},
        {"caption=A;font=italic", "regular or bold"},
        {"caption=A;align=middle", "left, center or right"},
        {"caption=A;caption_color=NoSuchColor", "NoSuchColor"},
        {"caption=", "empty caption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Line 3: after a comment and a row that is fine.
        EXPECT_NE(
            Generate("# rows\nfine.png\t" + kPlate + kColors + "\nbad.png\t" + kPlate + ";" + c.keys + kColors + "\n"),
            0);
        const std::string said = Text(errors);
        EXPECT_NE(said.find("manifest.tsv:3: "), std::string::npos) << said;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(folder.path / "out/UI/png/bad.png"));
    }
}

TEST_F(SkinCaptions, TwoRunsWriteTheSameBytes)
{
    const std::string rows = "a.png\t" + kPlate + ";caption=ENV 5;font=bold;size=9" + kColors + "\nb.png\t" + kPlate +
                             ";caption=Skip;size=9;align=left" + kColors + "\n";
    ASSERT_EQ(Generate(rows, "first"), 0) << Text(errors);
    ASSERT_EQ(Generate(rows, "second"), 0) << Text(errors);
    for (const char* name : {"a.png", "b.png"}) {
        const std::vector<uint8_t> first = Bytes(folder.path / "first/UI/png" / name);
        ASSERT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, Bytes(folder.path / "second/UI/png" / name)) << name;
    }
}

// A grip is its dots in the colour asked, at the place asked and nowhere else; one that does not
// fit the image, or is written wrong, is refused.
TEST_F(SkinCaptions, GripsAreDotsWhereAskedAndRefusedOtherwise)
{
    ASSERT_EQ(Generate("plain.png\t" + kPlate + kColors + "\ngrip.png\t" + kPlate +
                       ";grip=40,10,3,2;grip_color=#FF2000" + kColors + "\n"),
              0)
        << Text(errors);
    const auto plain = Image("plain.png"), grip = Image("grip.png");
    ASSERT_TRUE(plain && grip);
    int dots = 0, stray = 0;
    for (int y = 0; y < plain->Height(); ++y)
        for (int x = 0; x < plain->Width(); ++x) {
            if (plain->At(x, y) == grip->At(x, y))
                continue;
            // Columns 40-41, 43-44, 46-47 and rows 10-11, 13-14.
            const bool onDot = x >= 40 && x < 48 && (x - 40) % 3 < 2 && y >= 10 && y < 15 && (y - 10) % 3 < 2;
            (onDot && (grip->At(x, y) & 0xFFFFFFu) == 0xFF2000u ? dots : stray)++;
        }
    EXPECT_EQ(dots, 3 * 2 * 4);
    EXPECT_EQ(stray, 0);

    const struct {
        const char* keys;
        const char* message;
    } refused[] = {
        {"grip=55,10,3,2", "does not fit"},                       // past the right edge
        {"grip=10,16,1,2", "does not fit"},                       // a row past the bottom
        {"grip=0,0,2000000000,1", "does not fit"},                // a count beyond any image
        {"grip=10,10,3", "x,y,columns,rows"},                     // a number missing
        {"grip=10,10,0,2", "x,y,columns,rows"},                   // no columns
        {"grip=10,10,1,1;grip_color=NoSuchColor", "NoSuchColor"}, // a colour the palette lacks
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.keys);
        EXPECT_NE(Generate("bad.png\t" + kPlate + ";" + c.keys + kColors + "\n"), 0);
        EXPECT_NE(Text(errors).find(c.message), std::string::npos) << Text(errors);
        EXPECT_FALSE(fs::exists(folder.path / "out/UI/png/bad.png"));
    }
}

} // namespace
