// Test labels: editor slow ocr
// The editor read back as a user reads it: each state the host's gallery photographs, its picture
// enlarged three times and read by an OCR engine (tesseract), must show nearly every caption the
// layouts name for that state (read-back-captions.tsv). Matching forgives case, punctuation and
// the shapes an OCR engine confuses (O and 0; l, I, i and 1) but not a lost stroke: "Gam" is not
// "Gain".
// With VESK_KEEP_SCREENSHOTS=DIR each state's picture and what was read in it stay in DIR.
#include "EditorStateDriver.h"
#include "ReadBack.h"

#include "ui/core/DIBits.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace PluginHost {
void PrintTo(const EditorState& state, std::ostream* out)
{
    *out << state.name;
}
} // namespace PluginHost

namespace {

// state -> its captions, in the file's order (a caption shown twice is listed twice).
std::map<std::string, std::vector<std::string>> ExpectedCaptions()
{
    std::map<std::string, std::vector<std::string>> captions;
    std::ifstream in(VESK_READ_BACK_CAPTIONS);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;
        captions[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    return captions;
}

// The picture grey and enlarged (each pixel a square of scale × scale), as a binary PGM.
bool WriteEnlarged(const UI::DIBits& image, int scale, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    const int w = image.Width(), h = image.Height();
    out << "P5 " << w * scale << " " << h * scale << " 255\n";
    std::string row(size_t(w) * size_t(scale), '\0');
    for (int y = 0; y < h; ++y) {
        const uint32_t* pixels = image.Pixels() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[x];
            const unsigned grey = (2 * ((p >> 16) & 0xff) + 3 * ((p >> 8) & 0xff) + (p & 0xff)) / 6;
            std::fill_n(row.begin() + ptrdiff_t(x) * scale, scale, static_cast<char>(grey));
        }
        for (int i = 0; i < scale; ++i)
            out.write(row.data(), std::streamsize(row.size()));
    }
    return bool(out);
}

// What tesseract reads in the picture, as sparse text; nullopt when it cannot be run.
std::optional<std::string> Ocr(const std::string& picture)
{
    // One thread: the states run side by side, and the reading is the same either way.
    const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + picture + "' stdout --psm 11 --dpi 300 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    if (::pclose(pipe) != 0)
        return std::nullopt;
    return text;
}

class EditorReadBackTest : public EditorStateDriver, public ::testing::WithParamInterface<PluginHost::EditorState> {};

TEST_P(EditorReadBackTest, EveryCaptionReadsBack)
{
    const PluginHost::EditorState& state = GetParam();
    const auto all = ExpectedCaptions();
    const auto expected = all.find(state.name);
    ASSERT_NE(expected, all.end()) << "read-back-captions.tsv names no caption for " << state.name;
    ASSERT_TRUE(Reach(state));
    const std::shared_ptr<UI::DIBits> picture = Screenshot(std::string(state.name) + ".png");
    ASSERT_TRUE(picture && picture->Pixels() != nullptr);
    const std::string enlarged = folder.Std(std::string(state.name) + "-x3.pgm");
    ASSERT_TRUE(WriteEnlarged(*picture, 3, enlarged));
    const auto text = Ocr(enlarged);
    ASSERT_TRUE(text.has_value()) << "tesseract (tesseract-ocr, scripts/install-deps) did not run";
    if (const char* keep = std::getenv("VESK_KEEP_SCREENSHOTS"))
        std::ofstream(std::filesystem::path(keep) / (std::string(state.name) + "-read.txt")) << *text;
    const std::vector<std::string> unread = ReadBack::Unread(expected->second, *text);
    std::ostringstream list;
    for (const std::string& caption : unread)
        list << "  \"" << caption << "\"\n";
    std::cout << "[" << state.name << "] read back " << expected->second.size() - unread.size() << " of "
              << expected->second.size() << " captions\n";
    // At least 95 in a hundred of a state's captions read back. The engine misreads a few one-pixel
    // strokes of Tahoma's small bitmaps that a user reads ("Root" as "Raat"), so not all need to.
    const size_t read = expected->second.size() - unread.size();
    EXPECT_GE(read * 100, expected->second.size() * 95) << state.name << ": captions the OCR does not read back:\n"
                                                        << list.str() << "what it read:\n"
                                                        << *text;
}

INSTANTIATE_TEST_SUITE_P(States, EditorReadBackTest, ::testing::ValuesIn(PluginHost::EditorStates()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
