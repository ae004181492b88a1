// Test labels: x11 jack editor slow
// The synthesizer's editor inside the program: a sample another program drops on a pool, and a
// factory patch stepped to with the patch strip's arrow, as the panels that reach the synthesizer
// show them.
#include "VeskProgramRig.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

// After the test framework: Xlib defines None.
#include "Canvas/UI/support/XdndSource.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using namespace VeskProgramRig;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

struct VeskProgramEditor : VeskProgramRig::VeskProgram {
    // A rectangle of the main window's picture, in window coordinates (the band included).
    std::vector<uint32_t> Area(::Window window, int x, int y, int width, int height)
    {
        return CaptureX11Window(user, window, x, y, width, height);
    }
    std::vector<uint32_t> Whole(::Window window) { return Area(window, 0, 0, 1080, 630 + kMenuBand); }
    // Pixels of a picture that differ from its commonest colour, the background behind a text.
    static size_t Inked(const std::vector<uint32_t>& pixels)
    {
        std::map<uint32_t, size_t> counts;
        size_t commonest = 0;
        for (const uint32_t pixel : pixels)
            commonest = std::max(commonest, ++counts[pixel]);
        return pixels.size() - commonest;
    }
    // Pixels where two pictures of one size differ.
    static size_t Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        size_t changed = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            changed += a[i] != b[i] ? 1 : 0;
        return changed;
    }
};

// The sample panel's name field of pool 0 ("Select Sample Button"), inside its frame.
constexpr int kNameX = 688, kNameY = kMenuBand + 93, kNameWidth = 138, kNameHeight = 14;
// A point over pool 0's view, where the editor takes dropped files.
constexpr int kPoolX = 150, kPoolY = kMenuBand + 200;
// The patch strip's text, and the mixer's button.
constexpr int kPatchX = 182, kPatchY = kMenuBand + 6, kPatchWidth = 180, kPatchHeight = 16;
constexpr int kMixX = 1055, kMixY = 57;
// The patch strip's lower arrow, which steps to the library's next patch.
constexpr int kNextPatchX = 382, kNextPatchY = kMenuBand + 22;
// Pool 0's name field in the mixer's window, and the distance to the next pool's.
constexpr int kMixerNameX = 22, kMixerNameY = 29, kMixerStride = 206;
// The modified mark alone is a few pixels.
constexpr size_t kMarkPixels = 4;
// Fewer changed pixels than a short word takes are a cursor or a border, not a name.
constexpr size_t kWordPixels = 60;

TEST_F(VeskProgramEditor, ADroppedSampleIsNamedInItsPanelAndTheMixerAndMarksThePatchChanged)
{
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    const std::vector<uint32_t> empty = Area(window, kNameX, kNameY, kNameWidth, kNameHeight);
    ASSERT_EQ(empty.size(), size_t(kNameWidth * kNameHeight));
    const std::vector<uint32_t> patch = Area(window, kPatchX, kPatchY, kPatchWidth, kPatchHeight);
    EXPECT_FALSE(
        WriteScreenshotPng(Whole(window), 1080, 630 + kMenuBand, "vesk-program-editor-before-drop.png").empty());

    FileTestSupport::ScratchFolder folder;
    std::vector<float> tone(44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.25f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100.0));
    const String sample = SampleTest::WriteWav(folder, "dropped tone.wav", {tone, tone}, 44100);
    std::string uri = "file://";
    for (const char c : std::string(sample.CStr()))
        uri += c == ' ' ? std::string("%20") : std::string(1, c);

    // The pointer over the pool first, as in a real drag.
    MoveX11Pointer(user, window, kPoolX, kPoolY);
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(user, window, DefaultRootWindow(user), kPoolX, kPoolY, &rootX, &rootY, &child);
    {
        XdndSource source(PrivateXServer::Display(), uri + "\r\n", window, rootX, rootY);
        EXPECT_TRUE(TestSupport::Eventually([&] { return source.done.load(); }));
        EXPECT_TRUE(source.statusAccepted.load()) << "the editor refused the drop";
        EXPECT_TRUE(source.finishedAccepted.load()) << "the editor did not take the file";
    }

    // The name is drawn where the field was blank: a word's worth of its pixels changed. The panel
    // reaches the synthesizer through the "DSPSet" the main window publishes; without it the name
    // stays blank.
    std::vector<uint32_t> named;
    const bool shown = TestSupport::Eventually([&] {
        named = Area(window, kNameX, kNameY, kNameWidth, kNameHeight);
        return Changed(named, empty) > kWordPixels;
    });
    const std::vector<uint32_t> whole = Whole(window);
    EXPECT_FALSE(WriteScreenshotPng(whole, 1080, 630 + kMenuBand, "vesk-program-editor-after-drop.png").empty());
    EXPECT_TRUE(shown) << "the sample panel never showed the dropped sample's name (" << Changed(named, empty)
                       << " pixels changed)";

    // The drop changed the patch: its strip marks it so, in the editor's own fonts.
    EXPECT_TRUE(TestSupport::Eventually([&] {
        return Changed(Area(window, kPatchX, kPatchY, kPatchWidth, kPatchHeight), patch) > kMarkPixels;
    })) << "the patch strip never showed the patch as changed";

    // The mixer shows each pool's sample panel with the same name.
    ClickX11Window(user, window, kMixX, kMixY);
    ::Window mixer = 0;
    ASSERT_TRUE(TestSupport::Eventually([&] {
        return (mixer = ViewableWindow(user, DefaultRootWindow(user), "Vesk Mix Window")) != 0;
    })) << "the mixer's window never showed";
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(user, mixer, &attributes));
    // Pool 0's name field beside pool 1's, which has no sample.
    const bool mixed = TestSupport::Eventually([&] {
        return Changed(Area(mixer, kMixerNameX, kMixerNameY, kNameWidth, kNameHeight),
                       Area(mixer, kMixerNameX + kMixerStride, kMixerNameY, kNameWidth, kNameHeight)) > kWordPixels;
    });
    EXPECT_FALSE(WriteScreenshotPng(Area(mixer, 0, 0, attributes.width, attributes.height), attributes.width,
                                    attributes.height, "vesk-program-editor-mixer.png")
                     .empty());
    EXPECT_TRUE(mixed) << "the mixer never showed the dropped sample's name";
}

// A patch loaded from the factory library beside the program names itself in the strip (with no
// patch chosen yet the arrow loads the list's second patch, "Bass - Saw Bass").
TEST_F(VeskProgramEditor, AFactoryPatchSteppedToWithTheStripsArrowShowsItsName)
{
    // No library in the home folder: the factory library the build puts beside the program.
    fs::remove_all(scratch.path / "Documents");
    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    const std::vector<uint32_t> before = Area(window, kPatchX, kPatchY, kPatchWidth, kPatchHeight);
    ASSERT_EQ(before.size(), size_t(kPatchWidth * kPatchHeight));

    ClickX11Window(user, window, kNextPatchX, kNextPatchY);
    std::vector<uint32_t> after;
    const bool named = TestSupport::Eventually([&] {
        after = Area(window, kPatchX, kPatchY, kPatchWidth, kPatchHeight);
        return Changed(after, before) > kWordPixels && Inked(after) > kWordPixels;
    });
    EXPECT_FALSE(
        WriteScreenshotPng(Whole(window), 1080, 630 + kMenuBand, "vesk-program-editor-next-patch.png").empty());
    EXPECT_TRUE(named) << "the strip never showed the next patch's name (" << Changed(after, before)
                       << " pixels changed, " << Inked(after) << " inked)";
}

} // namespace
