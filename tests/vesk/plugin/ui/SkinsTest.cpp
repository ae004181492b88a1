// The skin images as the build makes them: the test links the same folder the plug-in packs.

#include "support/ScratchFolder.h"

#include "kvbase/util/io/ResourceManager.h"
#include "ui/controls/PngDecoder.h"
#include "ui/core/DIBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ManifestRow {
    std::string path;
    int width = 0;
    int height = 0;
};

std::vector<ManifestRow> ReadManifest()
{
    std::vector<ManifestRow> rows;
    std::ifstream in(VESK_SKIN_MANIFEST);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream cells(line);
        ManifestRow row;
        std::string width, height;
        std::getline(cells, row.path, '\t');
        std::getline(cells, width, '\t');
        std::getline(cells, height, '\t');
        row.width = std::stoi(width);
        row.height = std::stoi(height);
        rows.push_back(row);
    }
    return rows;
}

std::shared_ptr<UI::DIBits> Embedded(const std::string& path)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!Util::ResourceManager::Instance().FindEmbedded(String(("UI/png/" + path).c_str()), data, size))
        return nullptr;
    return UI::DecodePng(data, size);
}

std::vector<uint8_t> Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Shell(const std::string& command)
{
    return std::system((command + " 2>/dev/null").c_str());
}

struct Skins : testing::Test {
    static void SetUpTestSuite() { ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"))); }
};

TEST_F(Skins, EveryManifestImageDecodesAtItsSize)
{
    const std::vector<ManifestRow> rows = ReadManifest();
    ASSERT_FALSE(rows.empty());
    for (const ManifestRow& row : rows) {
        const auto image = Embedded(row.path);
        ASSERT_TRUE(image) << row.path;
        EXPECT_EQ(image->Width(), row.width) << row.path;
        EXPECT_EQ(image->Height(), row.height) << row.path;
    }
}

TEST_F(Skins, EveryImageNameTheCodeUsesIsInTheManifest)
{
    std::set<std::string> made;
    for (const ManifestRow& row : ReadManifest())
        made.insert("UI/png/" + row.path);
    // Names built from patterns ("%1") are checked by the widgets' own tests.
    // A quoted "UI/png/<name>.png" whose name holds no '%' (pattern-built) and no quote.
    auto literals = [](const std::string& text) {
        std::vector<std::string> found;
        const std::string open = "\"UI/png/";
        for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
            const size_t close = text.find('"', at + open.size());
            if (close == std::string::npos)
                break;
            const std::string name = text.substr(at + 1, close - at - 1);
            if (name.size() > open.size() - 1 + 4 && name.compare(name.size() - 4, 4, ".png") == 0 &&
                name.find('%') == std::string::npos) {
                found.push_back(name);
                at = close;
            }
        }
        return found;
    };
    // The code, and the layout files that name images in their properties.
    for (const char* folder : {VESK_SOURCE_DIR "/vesk/plugin/src", VESK_SOURCE_DIR "/Canvas/UI/src",
                               VESK_SOURCE_DIR "/vesk/plugin/resources"})
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (const std::string& name : literals(text))
                EXPECT_TRUE(made.count(name)) << name << " in " << entry.path();
        }
}

TEST_F(Skins, TwoRunsGiveIdenticalBytesAndTheBuildsOwn)
{
    const ScratchFolder first("skins-first"), second("skins-second");
    for (const ScratchFolder* folder : {&first, &second})
        ASSERT_EQ(Shell(std::string(VESK_SKINGEN) + " " + VESK_SKIN_MANIFEST + " " + folder->path.string()), 0);
    for (const ManifestRow& row : ReadManifest()) {
        const fs::path name = fs::path("UI/png") / row.path;
        const std::vector<uint8_t> bytes = Bytes(first.path / name);
        ASSERT_FALSE(bytes.empty()) << row.path;
        EXPECT_EQ(bytes, Bytes(second.path / name)) << row.path;
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(Util::ResourceManager::Instance().FindEmbedded(String(name.generic_string().c_str()), data, size));
        EXPECT_EQ(bytes, std::vector<uint8_t>(data, data + size)) << row.path;
        // No text or time chunks: the encoder's own chunks only.
        const std::string raw(bytes.begin(), bytes.end());
        for (const char* chunk : {"tEXt", "zTXt", "iTXt", "tIME"})
            EXPECT_EQ(raw.find(chunk), std::string::npos) << row.path << " " << chunk;
    }
}

TEST_F(Skins, DrawerImagesHoldTheirAreas)
{
    // Clickable area (edges included), focus frame insets (left + right, top + bottom) and the
    // tab's end along either axis: the image must hold them all. The clickable area is drawn,
    // what lies outside it is clear.
    struct Drawer {
        const char* image;
        int left, right, top, bottom; // clickable, -1: the whole button
        int insetsX, insetsY;
        int tabEnd;
        int minWidth, minHeight;
    };
    const Drawer drawers[] = {
        {"Top_Off_Normal", 16, 82, 23, 42, 33, 38, 16 + 67, 99, 56},
        {"kbdtab_off_up", 15, 125, 1, 15, 31, 38, 15 + 111, 0, 0},
        {"Left_Off_Normal", 27, 46, 10, 77, 35, 30, 11 + 98, 0, 0},
        {"sampletab_off_up", -1, -1, -1, -1, 41, 30, 14 + 98, 0, 0},
        {"mastertab_off_up", -1, -1, -1, -1, 41, 30, 14 + 67, 0, 0},
        {"RightLite_Off_Normal", 8, 28, 11, 78, 41, 30, 11 + 78, 0, 0},
        {"modtab_off_up", 15, 125, 1, 15, 0, 0, 15 + 111, 0, 0},
    };
    for (const Drawer& d : drawers) {
        const std::string off = d.image;
        std::string on = off;
        for (const auto& [from, to] : {std::pair {"Off", "On"}, std::pair {"off", "on"}})
            for (size_t at = on.find(from); at != std::string::npos; at = on.find(from, at + 2))
                on.replace(at, 3, to);
        for (const std::string& name : {off, on}) {
            SCOPED_TRACE(name);
            const auto image = Embedded("Skin/DrawerButtons/" + name + ".png");
            ASSERT_TRUE(image);
            const int w = image->Width(), h = image->Height();
            EXPECT_GE(w, d.minWidth);
            EXPECT_GE(h, d.minHeight);
            EXPECT_GT(w, d.insetsX);
            EXPECT_GT(h, d.insetsY);
            EXPECT_GE(std::max(w, h), d.tabEnd);
            if (d.left < 0)
                continue;
            EXPECT_GT(w, d.right);
            EXPECT_GT(h, d.bottom);
            EXPECT_EQ(image->At((d.left + d.right) / 2, (d.top + d.bottom) / 2) >> 24, 0xFFu);
            if (d.left > 0) {
                EXPECT_EQ(image->At(d.left - 1, (d.top + d.bottom) / 2) >> 24, 0u);
            }
        }
    }
    // A press at (10, 10) on the GLOBAL tab misses: nothing is drawn there.
    EXPECT_EQ(Embedded("Skin/DrawerButtons/Top_Off_Normal.png")->At(10, 10) >> 24, 0u);
}

// The level meter's two images: the bars of 7 pixels one apart, 16 lights of 3 rows with a seam
// row each, the top light red when lit.
TEST_F(Skins, LevelMeterImagesHoldTheirLights)
{
    const auto empty = Embedded("Skin/LevelMeter/output_meter_empty.png");
    const auto full = Embedded("Skin/LevelMeter/output_meter_full.png");
    ASSERT_TRUE(empty && full);
    const auto rgb = [](const std::shared_ptr<UI::DIBits>& image, int x, int y) { return image->At(x, y) & 0xFFFFFFu; };
    for (int bar : {0, 8}) {
        EXPECT_EQ(rgb(full, bar + 3, 46), 0x53BCD2u);  // the bottom light
        EXPECT_EQ(rgb(full, bar + 3, 0), 0xFF1414u);   // the over light
        EXPECT_EQ(rgb(full, bar + 3, 47), 0u);         // the seam under the bottom light
        EXPECT_EQ(rgb(empty, bar + 3, 46), 0x555555u); // unlit
    }
    EXPECT_EQ(rgb(full, 7, 46), 0u); // between the bars
}

// An inset glyph sits on its plate clear of the edges: the undo arrow's point and the patch
// strip's arrows, which share one size so that the pair matches.
TEST_F(Skins, InsetGlyphsLeaveTheirPlateAroundThem)
{
    const auto undo = Embedded("Skin/Buttons/Global/global_undo_up.png");
    ASSERT_TRUE(undo);
    const uint32_t glyph = undo->At(10, 10), plate = undo->At(4, 10);
    EXPECT_EQ(glyph >> 24, 0xFFu);
    EXPECT_EQ(plate >> 24, 0xFFu);
    EXPECT_NE(glyph, plate);
    EXPECT_EQ(undo->At(9, 10), glyph); // near the point, inset 6
    EXPECT_EQ(undo->At(5, 10), plate);
    EXPECT_EQ(undo->At(15, 3), plate); // above the arrow's back
    for (const char* arrow : {"preset_arrow_prev_up", "preset_arrow_next_up"}) {
        SCOPED_TRACE(arrow);
        const auto image = Embedded(std::string("Skin/ComboBox/") + arrow + ".png");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width(), 24);
        EXPECT_EQ(image->Height(), 12);
        EXPECT_EQ(image->At(12, 6), glyph); // the glyph's middle, in the text colour as the undo arrow's
        EXPECT_EQ(image->At(2, 6), plate);
    }
}

// The octave buttons' arrows stand on their plate with a margin to the outline: drawn to the
// image's edges they ran into it. Nothing of the arrow (the colour at the image's centre) lies in
// the band two and three pixels in from any side.
TEST_F(Skins, OctaveArrowsKeepClearOfTheirOutline)
{
    for (const char* name : {"octave_down_up", "octave_down_down", "octave_up_up", "octave_up_down"}) {
        SCOPED_TRACE(name);
        const auto image = Embedded(std::string("Skin/Icons/") + name + ".png");
        ASSERT_TRUE(image);
        const int w = image->Width(), h = image->Height();
        const uint32_t arrow = image->At(w / 2, h / 2);
        EXPECT_EQ(arrow >> 24, 0xFFu);
        for (int along = 4; along < std::min(w, h) - 4; ++along)
            for (const int in : {2, 3}) {
                EXPECT_NE(image->At(in, along), arrow) << "left " << in << "," << along;
                EXPECT_NE(image->At(w - 1 - in, along), arrow) << "right " << w - 1 - in << "," << along;
                EXPECT_NE(image->At(along, in), arrow) << "top " << along << "," << in;
                EXPECT_NE(image->At(along, h - 1 - in), arrow) << "bottom " << along << "," << h - 1 - in;
            }
    }
}

// The effects' and the filter's power switches carry their sign in every state: inside the disc,
// a share of pixels stands off the plate's own fill (its most common colour), and on is lit, its
// fill another than off's.
TEST_F(Skins, PowerSwitchesShowTheirSignInEveryState)
{
    const auto far = [](uint32_t a, uint32_t b) {
        int most = 0;
        for (const int shift : {0, 8, 16})
            most = std::max(most, std::abs(int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu)));
        return most > 40;
    };
    std::map<std::string, uint32_t> fills;
    for (const char* state : {"Off_Normal", "Off_Pressed", "On_Normal", "On_Pressed"}) {
        SCOPED_TRACE(state);
        const auto image = Embedded(std::string("Skin/CheckBox/SmallPowerButton_") + state + ".png");
        ASSERT_TRUE(image);
        ASSERT_EQ(image->Width(), 14);
        std::map<uint32_t, int> counts;
        for (int y = 3; y < 11; ++y)
            for (int x = 3; x < 11; ++x)
                ++counts[image->At(x, y)];
        const uint32_t fill = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                  return a.second < b.second;
                              })->first;
        int sign = 0;
        for (int y = 3; y < 11; ++y)
            for (int x = 3; x < 11; ++x)
                sign += far(image->At(x, y), fill);
        EXPECT_GE(sign, 10) << "pixels of the sign";
        EXPECT_EQ(fill >> 24, 0xFFu);
        fills[state] = fill;
    }
    EXPECT_TRUE(far(fills["On_Normal"], fills["Off_Normal"])) << "on is lit";
}

TEST_F(Skins, BadManifestsFailTheGenerator)
{
    const ScratchFolder folder("skins-bad");
    struct Case {
        const char* what;
        const char* row;
    };
    const Case cases[] = {
        {"unknown colour", "a.png\t4\t4\tplate\t\tNoSuchColor"},
        {"a path climbing out", "../a.png\t4\t4\tplate\t\tTextColor"},
        {"an absolute path", "/tmp/a.png\t4\t4\tplate\t\tTextColor"},
        {"no size", "a.png\t0\t4\tplate\t\tTextColor"},
        {"unknown kind", "a.png\t4\t4\tbevel\t\tTextColor"},
        {"frames not dividing the height", "a.png\t4\t10\tfilmstrip\tframes=3;style=wheel\tTextColor"},
        {"meter lights wider than the image", "a.png\t14\t48\tmeter\tbars=2;bar=7;gap=1\tTextColor"},
        {"meter lights taller than the image", "a.png\t15\t47\tmeter\tlights=16;light=3\tTextColor"},
        {"the same path twice", "a.png\t4\t4\tplate\t\tTextColor\na.png\t4\t4\tplate\t\tTextColor"},
        {"too few cells", "a.png\t4\t4\tplate"},
        {"a text glyph without text", "a.png\t36\t18\tglyph\tglyph=text\tTextColor"},
        {"a character the pixel face lacks", "a.png\t36\t18\tglyph\tglyph=text;text=Q1\tTextColor"},
        {"text larger than the image", "a.png\t12\t8\tglyph\tglyph=text;text=M8\tTextColor"},
        {"an inset leaving no room", "a.png\t20\t12\tglyph\tglyph=arrow-up;inset=6\tTextColor"},
        {"a negative inset", "a.png\t20\t12\tglyph\tglyph=arrow-up;inset=-1\tTextColor"},
    };
    const fs::path manifest = folder.path / "manifest.tsv";
    for (const Case& c : cases) {
        std::ofstream(manifest, std::ios::trunc) << c.row << "\n";
        EXPECT_NE(Shell(std::string(VESK_SKINGEN) + " " + manifest.string() + " " + (folder.path / "out").string()), 0)
            << c.what;
    }
    EXPECT_FALSE(fs::exists(folder.path.parent_path() / "a.png"));
    std::ofstream(manifest, std::ios::trunc) << "# a comment\n\na.png\t4\t4\tplate\t\t#102030\n";
    EXPECT_EQ(Shell(std::string(VESK_SKINGEN) + " " + manifest.string() + " " + (folder.path / "out").string()), 0);
    EXPECT_TRUE(fs::exists(folder.path / "out/UI/png/a.png"));
}

TEST_F(Skins, PackingFailsOnANameInTwoFolders)
{
    const ScratchFolder folder("skins-pack");
    for (const char* side : {"a", "b"}) {
        fs::create_directories(folder.path / side / "UI");
        std::ofstream(folder.path / side / "UI" / (std::string(side) + ".txt")) << side;
    }
    const std::string pack = std::string(VESK_RESPACK) + " " + (folder.path / "a").string() + " " +
                             (folder.path / "b").string() + " " + (folder.path / "out.kvres").string();
    EXPECT_EQ(Shell(pack), 0);
    std::ofstream(folder.path / "b" / "UI" / "a.txt") << "again";
    fs::remove(folder.path / "out.kvres");
    EXPECT_NE(Shell(pack), 0);
    EXPECT_FALSE(fs::exists(folder.path / "out.kvres"));
}

} // namespace
