// The tool strip's and the global strip's icons as vesk-skingen draws them: small manifests of
// our own, and the shipped manifest's rows for every button the two layouts name.

#include "support/ScratchFolder.h"

#include "ui/controls/PngDecoder.h"
#include "ui/core/DIBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kGlyphs = {
    "select-time", "select-box", "select-freq", "invert-time", "invert-box", "invert-freq", "clear-selection",
    "lasso",       "brush",      "eraser",      "wand",        "zoom-in",    "zoom-out",    "zoom-selection",
    "hand",        "play",       "options",     "help",        "video",      "document",
};

std::vector<uint8_t> Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<UI::DIBits> Decode(const fs::path& path)
{
    const std::vector<uint8_t> bytes = Bytes(path);
    return bytes.empty() ? nullptr : UI::DecodePng(bytes.data(), bytes.size());
}

// Runs the generator on the rows given; its exit status.
int Generate(const fs::path& folder, const std::string& rows, const fs::path& out)
{
    const fs::path manifest = folder / "manifest.tsv";
    std::ofstream(manifest, std::ios::trunc) << rows;
    return std::system(
        (std::string(VESK_SKINGEN) + " " + manifest.string() + " " + out.string() + " 2>/dev/null").c_str());
}

struct Bounds {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    bool Empty() const { return right < 0; }
};

// The bounds of the pixels the glyph covers; alpha 0 is clear.
Bounds Covered(const UI::DIBits& image)
{
    Bounds b;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.At(x, y) >> 24 != 0) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Where the image differs from the ground colour.
std::vector<bool> Mask(const UI::DIBits& image, uint32_t ground)
{
    std::vector<bool> mask;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            mask.push_back((image.At(x, y) & 0xFFFFFFu) != (ground & 0xFFFFFFu));
    return mask;
}

struct SkinToolGlyphs : testing::Test {
    ScratchFolder folder {"skin-tool-glyphs"};
};

// Each glyph alone (no plate) at the toolbar's size, doubled, and in a wide box: it draws, stays
// inside the inset box (so nothing is cut at the image's edge), and sits about the middle.
TEST_F(SkinToolGlyphs, EveryGlyphDrawsInsideItsBoxAboutTheMiddle)
{
    struct Size {
        int width, height, inset;
    };
    const Size sizes[] = {{19, 19, 2}, {38, 38, 4}, {40, 19, 2}};
    std::string rows;
    for (const Size& s : sizes)
        for (const std::string& glyph : kGlyphs)
            rows += std::to_string(s.width) + "x" + std::to_string(s.height) + "/" + glyph + ".png\t" +
                    std::to_string(s.width) + "\t" + std::to_string(s.height) + "\tglyph\tglyph=" + glyph +
                    ";inset=" + std::to_string(s.inset) + "\t#FFFFFF\n";
    ASSERT_EQ(Generate(folder.path, rows, folder.path / "out"), 0);
    for (const Size& s : sizes)
        for (const std::string& glyph : kGlyphs) {
            SCOPED_TRACE(glyph + " at " + std::to_string(s.width) + " x " + std::to_string(s.height));
            const auto image = Decode(
                folder.path / "out/UI/png" /
                (std::to_string(s.width) + "x" + std::to_string(s.height) + "/" + glyph + ".png"));
            ASSERT_TRUE(image);
            const Bounds b = Covered(*image);
            ASSERT_FALSE(b.Empty());
            EXPECT_GE(b.left, s.inset);
            EXPECT_GE(b.top, s.inset);
            EXPECT_LE(b.right, s.width - 1 - s.inset);
            EXPECT_LE(b.bottom, s.height - 1 - s.inset);
            // Drawn at the box's size (at least half its shorter side), centred within two pixels
            // at the small size.
            const int side = std::min(s.width, s.height) - 2 * s.inset;
            EXPECT_GE(std::max(b.right - b.left, b.bottom - b.top) + 1, side / 2);
            const double slack = 2.0 * side / 15.0;
            EXPECT_NEAR((b.left + b.right) / 2.0, (s.width - 1) / 2.0, slack);
            EXPECT_NEAR((b.top + b.bottom) / 2.0, (s.height - 1) / 2.0, slack);
        }
}

// On its plate the glyph keeps off the outline: the image's outer ring holds the plate's colours
// only, and no two glyphs share a shape.
TEST_F(SkinToolGlyphs, OnAPlateEachGlyphKeepsOffTheEdgeAndHasAShapeOfItsOwn)
{
    std::string rows;
    for (const std::string& glyph : kGlyphs)
        rows += glyph + ".png\t19\t19\tglyph\tglyph=" + glyph + ";plate=1;radius=2;inset=2\t#FF0000,#000000,#0000FF\n";
    ASSERT_EQ(Generate(folder.path, rows, folder.path / "out"), 0);
    std::map<std::vector<bool>, std::string> shapes;
    for (const std::string& glyph : kGlyphs) {
        SCOPED_TRACE(glyph);
        const auto image = Decode(folder.path / "out/UI/png" / (glyph + ".png"));
        ASSERT_TRUE(image);
        for (int i = 0; i < 19; ++i)
            for (const auto& [x, y] : {std::pair {i, 0}, std::pair {i, 18}, std::pair {0, i}, std::pair {18, i}})
                EXPECT_EQ(image->At(x, y) >> 16 & 0xFFu, 0u) << "glyph ink at " << x << ", " << y;
        const auto [other, fresh] = shapes.emplace(Mask(*image, 0xFF000000u), glyph);
        EXPECT_TRUE(fresh) << "the same shape as " << other->second;
    }
}

TEST_F(SkinToolGlyphs, AnUnknownGlyphIsRefusedAndTheBytesRepeat)
{
    EXPECT_NE(Generate(folder.path, "a.png\t19\t19\tglyph\tglyph=spanner;plate=1\tTextColor\n", folder.path / "bad"),
              0);
    EXPECT_FALSE(fs::exists(folder.path / "bad/UI/png/a.png"));
    std::string rows;
    for (const std::string& glyph : kGlyphs)
        rows += glyph + ".png\t19\t19\tglyph\tglyph=" + glyph + ";plate=1;radius=2;inset=2\tVeskAccentColor," +
                "ComboBoxFillColor,ComboBoxOutlineColor\n";
    ASSERT_EQ(Generate(folder.path, rows, folder.path / "first"), 0);
    ASSERT_EQ(Generate(folder.path, rows, folder.path / "second"), 0);
    for (const std::string& glyph : kGlyphs) {
        const std::vector<uint8_t> first = Bytes(folder.path / "first/UI/png" / (glyph + ".png"));
        ASSERT_FALSE(first.empty()) << glyph;
        EXPECT_EQ(first, Bytes(folder.path / "second/UI/png" / (glyph + ".png"))) << glyph;
    }
}

// How far a pixel lies from the ground toward the ink (0 to 1), and whether it lies on the way
// between them (within a few steps of each channel).
struct Share {
    double amount;
    bool onTheWay;
};

Share ShareOf(uint32_t pixel, uint32_t ground, uint32_t ink)
{
    double along = 0, length = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double g = double(ground >> shift & 0xFFu), d = double(ink >> shift & 0xFFu) - g;
        along += (double(pixel >> shift & 0xFFu) - g) * d;
        length += d * d;
    }
    const double amount = along / length;
    bool onTheWay = true;
    for (int shift = 0; shift < 24; shift += 8) {
        const double g = double(ground >> shift & 0xFFu), d = double(ink >> shift & 0xFFu) - g;
        onTheWay = onTheWay && std::abs(double(pixel >> shift & 0xFFu) - (g + amount * d)) < 6.0;
    }
    return {amount, onTheWay};
}

// Two coverage maps ('#' solid, '+' edge, '.' clear) of one glyph: what is solid in either is
// drawn in the other; the edges' shading may differ with the colours.
bool SameCore(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] == '#' && b[i] == '.') || (b[i] == '#' && a[i] == '.'))
            return false;
    return true;
}

// The shipped skin: every icon button of the tool strip and of the global strip has all of its
// state images, one shape across them, a shape none of the other buttons has, and the state's
// colour: the text colour off, the accent on, dimmed when disabled.
TEST_F(SkinToolGlyphs, TheShippedIconButtonsShowTheirToolInEveryState)
{
    ASSERT_EQ(
        std::system(
            (std::string(VESK_SKINGEN) + " " + VESK_SKIN_MANIFEST + " " + (folder.path / "skin").string()).c_str()),
        0);
    // Image bases and their states, from the layouts.
    std::map<std::string, std::set<std::string>> buttons;
    // "UI/png/Skin/<Toolbar or Buttons/Global>/<base>_<state>.png", the base of a-z and '_', the
    // shortest base that leaves a state.
    const std::set<std::string> states = {"disabled", "hover", "off_down", "off_up", "on_down", "on_up"};
    auto addImages = [&](const std::string& text) {
        for (const std::string folder : {"UI/png/Skin/Toolbar/", "UI/png/Skin/Buttons/Global/"}) {
            for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1)) {
                const size_t from = at + folder.size();
                size_t end = from;
                while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '_'))
                    ++end;
                if (text.compare(end, 4, ".png") != 0)
                    continue;
                const std::string name = text.substr(from, end - from);
                for (size_t cut = name.find('_', 1); cut != std::string::npos; cut = name.find('_', cut + 1)) {
                    if (states.count(name.substr(cut + 1))) {
                        buttons[folder.substr(7) + name.substr(0, cut)].insert(name.substr(cut + 1));
                        break;
                    }
                }
            }
        }
    };
    for (const char* layout : {"Layout_ToolsView.layout", "Layout_Global.layout"}) {
        std::ifstream in(fs::path(VESK_SOURCE_DIR) / "vesk/plugin/resources/UI/Layout" / layout);
        addImages(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    ASSERT_EQ(buttons.size(), 18u) << "sixteen tools, options and help";
    EXPECT_EQ(buttons.count("Skin/Buttons/Global/options"), 1u);
    EXPECT_EQ(buttons.count("Skin/Buttons/Global/help"), 1u);

    // Each state's plate fill and glyph colour.
    struct Look {
        uint32_t ground, ink;
    };
    const std::map<std::string, Look> looks = {{"disabled", {0x212121u, 0x666666u}}, {"hover", {0x1A1A1Au, 0xD8D8D8u}},
                                               {"off_down", {0x272727u, 0xD8D8D8u}}, {"off_up", {0x1A1A1Au, 0xD8D8D8u}},
                                               {"on_down", {0x272727u, 0x53BCD2u}},  {"on_up", {0x1A1A1Au, 0x53BCD2u}}};
    std::map<std::string, std::string> shapes;
    for (const auto& [base, states] : buttons) {
        SCOPED_TRACE(base);
        EXPECT_TRUE(states.size() == 4 || states.size() == 6) << states.size() << " states";
        std::string shape;
        for (const std::string& state : states) {
            SCOPED_TRACE(state);
            const auto picture = Decode(folder.path / "skin/UI/png" / (base + "_" + state + ".png"));
            ASSERT_TRUE(picture);
            ASSERT_EQ(picture->Width(), 19);
            ASSERT_EQ(picture->Height(), 19);
            // Inside the plate's outline: what the glyph covers, and how much of it is solid ink.
            const Look look = looks.at(state);
            std::string covered = "\n"; // one row a line, for a readable difference
            int solid = 0, astray = 0;
            for (int y = 2; y < 17; ++y)
                for (int x = 2; x < 17; ++x) {
                    const Share share = ShareOf(picture->At(x, y), look.ground, look.ink);
                    covered += share.amount > 0.2 ? (share.amount > 0.85 ? '#' : '+') : '.';
                    solid += share.amount > 0.85 && share.onTheWay;
                    astray += !share.onTheWay;
                    if (x == 16)
                        covered += '\n';
                }
            if (shape.empty())
                shape = covered;
            EXPECT_TRUE(SameCore(covered, shape)) << "the same glyph in every state:" << covered << "against" << shape;
            EXPECT_GE(solid, 6) << "the glyph in the state's colour";
            EXPECT_EQ(astray, 0) << "pixels of another colour than the plate's and the glyph's";
        }
        const auto [other, fresh] = shapes.emplace(shape, base);
        EXPECT_TRUE(fresh) << "looks like " << other->second;
    }
}

} // namespace
