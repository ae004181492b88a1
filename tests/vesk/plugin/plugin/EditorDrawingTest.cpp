// Test labels: editor slow
// Where the editor draws its widgets, read from the windows of a pool with a sample and from the
// editor's screenshot: nothing reaches over a neighbour, a tick or a frame.
#include "EditorSceneFixture.h"
#include "NamedWindow.h"

#include "vesk/display/AudioDisplayFrame.h"
#include "vesk/display/VeskFreqRuler.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/panels/SamplePanelView.h"
#include "vesk/sampleeditor/OverviewAudioDisplayFrame.h"
#include "vesk/views/GenPickerView.h"
#include "vesk/views/PianoView.h"
#include "vesk/views/TimeView.h"
#include "vesk/views/ToolsView.h"
#include "vesk/widgets/IconButtons.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskSlider.h"
#include "vesk/widgets/Wheel.h"

#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using EditorTest::NamedWindow;

constexpr PluginHost::Selection kSelection {0.5, 2.0, 200.0, 3000.0};

bool Overlap(const UI::Rect& a, const UI::Rect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

std::string Describe(const UI::Rect& r)
{
    return "[" + std::to_string(r.left) + ".." + std::to_string(r.right) + " x " + std::to_string(r.top) + ".." +
           std::to_string(r.bottom) + "]";
}

bool Inside(const UI::Rect& inner, const UI::Rect& outer)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

double Luminance(uint32_t pixel)
{
    return 0.3 * double(pixel >> 16 & 0xFFu) + 0.59 * double(pixel >> 8 & 0xFFu) + 0.11 * double(pixel & 0xFFu);
}

class EditorDrawing : public EditorSceneFixture {
protected:
    void SetUp() override
    {
        EditorSceneFixture::SetUp();
        BringInScene(kSelection);
        OpenEditor();
    }
    UI::Window* Root() { return Window()->GetRootView(); }
};

// The labels stand right-aligned two columns from the ruler's right edge, below their ticks. A bold
// glyph's ink may reach one column past its text box, into the inner column of the minor ticks,
// never into the outer one.
TEST_F(EditorDrawing, FrequencyRulerLabelsKeepClearOfTheTicks)
{
    UI::Window* ruler = NamedWindow(Pool(), "Frequency Ruler");
    ASSERT_NE(ruler, nullptr);
    const std::shared_ptr<UI::DIBits> shot = Screenshot("editor-frequency-ruler.png");
    ASSERT_NE(shot, nullptr);
    const UI::Rect r = ruler->GetFrameRect();
    const uint32_t background = shot->At(r.left + 1, r.top + 1);
    auto* product = static_cast<UI::FreqRuler*>(ruler);
    const auto& major = product->GetMajorTicks();
    const auto& minor = product->GetMinorTicks();
    const auto onTick = [&](int y) {
        return std::find(major.begin(), major.end(), y - r.top) != major.end() ||
               std::find(minor.begin(), minor.end(), y - r.top) != minor.end();
    };
    int labels = 0;
    for (UI::Window* child : ruler->GetChildren()) {
        auto* label = dynamic_cast<UI::Text*>(child);
        if (label == nullptr || !label->IsVisible() || label == product->GetUnitLabel())
            continue;
        ++labels;
        const UI::Rect l = label->GetFrameRect();
        SCOPED_TRACE(label->GetText().CStr());
        EXPECT_EQ(l.right, r.right - 2) << "right-aligned two columns from the edge";
        for (int y = l.top; y <= l.bottom; ++y) {
            if (onTick(y))
                continue;
            EXPECT_TRUE(Luminance(shot->At(r.right - 1, y)) <= Luminance(background) + 8.0) << "row " << y;
        }
    }
    EXPECT_GE(labels, 5);
}

// The frequency ruler's visible labels and unit: the ruler's left part, reaching out over the
// tools column's margin, is bare.
std::vector<UI::Window*> RulerLabels(UI::Window* ruler)
{
    std::vector<UI::Window*> labels;
    for (UI::Window* child : ruler->GetChildren())
        if (dynamic_cast<UI::Text*>(child) != nullptr && child->IsVisible())
            labels.push_back(child);
    return labels;
}

// Widgets of the editor that stand beside one another, each pair apart.
TEST_F(EditorDrawing, NeighboursDoNotReachOverEachOther)
{
    const auto& panels = Window()->GetRootView()->GetPanels();
    UI::Window* ruler = NamedWindow(Pool(), "Frequency Ruler");
    UI::PianoView* piano = panels.piano;
    ASSERT_NE(ruler, nullptr);
    ASSERT_NE(piano, nullptr);
    struct Pair {
        std::string what;
        UI::Window *a, *b;
    };
    std::vector<Pair> pairs = {
        {"brush slider and the pool's display", panels.brushSlider, Pool()->GetDisplayFrame()},
        {"brush slider and time strip", panels.brushSlider, panels.time},
        {"eraser slider and the pool's display", panels.eraserSlider, Pool()->GetDisplayFrame()},
        {"eraser slider and time strip", panels.eraserSlider, panels.time},
        {"left octave button and keyboard", piano->GetLeftButton(), piano->GetKeyboard()},
        // Between the mod wheel and the first key there was room for 12 of its 19 columns.
        {"left octave button and mod wheel", piano->GetLeftButton(), piano->GetModWheel()},
        {"left octave button and pitch wheel", piano->GetLeftButton(), piano->GetPitchWheel()},
        {"right octave button and keyboard", piano->GetRightButton(), piano->GetKeyboard()},
    };
    const std::vector<UI::Window*> labels = RulerLabels(ruler);
    EXPECT_GE(labels.size(), 5u);
    for (UI::Window* label : labels) {
        const std::string text = static_cast<UI::Text*>(label)->GetText().CStr();
        pairs.push_back({"brush slider and ruler label " + text, panels.brushSlider, label});
        pairs.push_back({"eraser slider and ruler label " + text, panels.eraserSlider, label});
    }
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.what);
        ASSERT_NE(pair.a, nullptr);
        ASSERT_NE(pair.b, nullptr);
        EXPECT_FALSE(Overlap(pair.a->GetFrameRect(), pair.b->GetFrameRect()))
            << Describe(pair.a->GetFrameRect()) << " against " << Describe(pair.b->GetFrameRect());
    }
}

// With the selection armed, what lies outside it is darker than the same picture inside: grey at
// 64 % of its luminance with a fifth of its colour keeps about 84 % of its light on screen.
TEST_F(EditorDrawing, OutsideTheSelectionIsDimmedToAboutEightyFourPercent)
{
    UI::VeskSpectrogram& display = *Spectrogram();
    ASSERT_TRUE(PumpUntil([&] { return display.GetComposite() != nullptr; })) << "no dimmed picture";
    const std::shared_ptr<UI::DIBits> shot = Screenshot("editor-dimmed-outside.png");
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(display.GetComposite()->Width(), display.Width());
    ASSERT_EQ(display.GetComposite()->Height(), display.Height());
    const UI::Rect frame = display.GetFrameRect();
    double shown = 0.0, plain = 0.0;
    for (int y = 4; y < display.Height() - 4; ++y) {
        for (int x = 4; x < display.Width() - 4; ++x) {
            const uint32_t before = display.GetPictureCopy()->At(x, y);
            if (display.GetComposite()->At(x, y) == before)
                continue; // inside the selection
            plain += Luminance(before);
            shown += Luminance(shot->At(frame.left + x, frame.top + y));
        }
    }
    ASSERT_GT(plain, 0.0);
    EXPECT_LT(shown / plain, 0.9);
    EXPECT_GT(shown / plain, 0.75);
}

// The top strip is wider than its skin, whose insets leave no middle: the widened part between the
// level meter and the generator picker carries on the strip's plate instead of staying black.
TEST_F(EditorDrawing, TheTopStripIsPaintedAcrossItsWholeWidth)
{
    UI::Window* global = Window()->GetRootView()->GetPanels().global;
    ASSERT_NE(global, nullptr);
    const std::shared_ptr<UI::DIBits> shot = Screenshot("editor-top-strip.png");
    ASSERT_NE(shot, nullptr);
    const UI::Rect g = global->GetFrameRect();
    ASSERT_GT(g.Width(), 652 + 20) << "the strip is as wide as its skin here";
    for (int y = g.top + 20; y <= g.top + 40; ++y) {
        const uint32_t plate = shot->At(g.left + 660, y);
        EXPECT_GT(Luminance(plate), 20.0) << "row " << y;
        int differing = 0;
        for (int x = g.left + 660; x <= g.right - 10; ++x)
            differing += shot->At(x, y) != plate;
        EXPECT_EQ(differing, 0) << "row " << y;
    }
}

// With the brush or the eraser chosen its size slider comes up beside the tools column, on top as
// the design stacks it: clear of the ruler's labels, the pool's displays and the time strip, and
// leaving each tool button's middle (its icon) uncovered.
TEST_F(EditorDrawing, ToolSizeSlidersStandBesideTheToolsAndClearOfThePool)
{
    const auto& panels = Window()->GetRootView()->GetPanels();
    const struct {
        const char* tool;
        UI::VeskSlider* slider;
    } cases[] = {{"Brush", panels.brushSlider}, {"Eraser", panels.eraserSlider}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        auto* button = dynamic_cast<UI::Button*>(NamedWindow(panels.tools, c.tool));
        ASSERT_NE(button, nullptr);
        button->PerformClick();
        ASSERT_TRUE(PumpUntil([&] { return c.slider->IsVisible(); })) << "no size slider";
        const std::shared_ptr<UI::DIBits> shot = Screenshot(std::string("editor-") + c.tool + "-slider.png");
        ASSERT_NE(shot, nullptr);
        const UI::Rect slider = c.slider->GetFrameRect();
        std::vector<UI::Window*> others = RulerLabels(NamedWindow(Pool(), "Frequency Ruler"));
        others.push_back(Pool()->GetDisplayFrame());
        others.push_back(Pool()->GetOverviewFrame());
        others.push_back(panels.time);
        for (UI::Window* other : others)
            EXPECT_FALSE(Overlap(slider, other->GetFrameRect())) << other->GetName().CStr();
        int buttons = 0;
        for (UI::Window* child : panels.tools->GetChildren()) {
            if (dynamic_cast<UI::Button*>(child) == nullptr || !child->IsVisible())
                continue;
            ++buttons;
            const UI::Rect button = child->GetFrameRect();
            if (Overlap(slider, button)) {
                EXPECT_GT(slider.left, (button.left + button.right) / 2) << child->GetName().CStr();
            }
        }
        EXPECT_GE(buttons, 10);
        // The track and the handle stay on the plate: its outline runs unbroken down both sides.
        for (const int x : {slider.left, slider.right}) {
            int broken = 0;
            for (int y = slider.top + 3; y <= slider.bottom - 3; ++y)
                broken += shot->At(x, y) != shot->At(x, slider.top + 3);
            EXPECT_EQ(broken, 0) << "column " << x - slider.left;
        }
    }
}

// What the piano view draws at its edges shows whole inside it: the octave buttons and the "Map"
// box with the label under it, which stood centred under the box's 40 px image, 3 px past the
// view's right edge.
TEST_F(EditorDrawing, ThePianoViewsButtonsAndLabelsStandInsideIt)
{
    UI::PianoView* piano = Window()->GetRootView()->GetPanels().piano;
    ASSERT_NE(piano, nullptr);
    const std::shared_ptr<UI::DIBits> shot = Screenshot("editor-piano.png");
    ASSERT_NE(shot, nullptr);
    UI::MultiText* label = piano->GetMapButton()->GetLabelWindow();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), String("Map"));
    const struct {
        const char* what;
        UI::Window* window;
    } cases[] = {{"left octave button", piano->GetLeftButton()},
                 {"right octave button", piano->GetRightButton()},
                 {"Map box", piano->GetMapButton()},
                 {"Map label", label}};
    const UI::Rect view = piano->GetFrameRect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.window->IsVisible());
        EXPECT_TRUE(Inside(c.window->GetFrameRect(), view));
    }
    // The label stays under its box.
    const UI::Rect box = piano->GetMapButton()->GetFrameRect(), text = label->GetFrameRect();
    EXPECT_LE(text.left, box.right);
    EXPECT_GE(text.right, box.left);
    EXPECT_GT(text.top, box.bottom - 4);
}

// The load button's arrow keeps a clear pixel from the button's outline: the ring just inside the
// outline is the plate's fill all round (the rounded corners left aside).
TEST_F(EditorDrawing, TheLoadButtonsArrowKeepsClearOfItsOutline)
{
    UI::Window* panel = Window()->GetRootView()->GetPanels().samplePanel;
    ASSERT_NE(panel, nullptr);
    UI::Window* button = NamedWindow(panel, "File System Button");
    ASSERT_NE(button, nullptr);
    const std::shared_ptr<UI::DIBits> shot = Screenshot("editor-load-button.png");
    ASSERT_NE(shot, nullptr);
    const UI::Rect b = button->GetFrameRect();
    ASSERT_GE(b.Width(), 20);
    std::vector<std::pair<int, int>> ring;
    for (int y = b.top + 3; y <= b.bottom - 3; ++y)
        ring.insert(ring.end(), {{b.left + 1, y}, {b.right - 1, y}});
    for (int x = b.left + 3; x <= b.right - 3; ++x)
        ring.insert(ring.end(), {{x, b.top + 1}, {x, b.bottom - 1}});
    double darkest = 255.0;
    for (const auto& [x, y] : ring)
        darkest = std::min(darkest, Luminance(shot->At(x, y)));
    int lit = 0;
    for (const auto& [x, y] : ring)
        if (Luminance(shot->At(x, y)) > darkest + 10.0) {
            ++lit;
            ADD_FAILURE() << "arrow at " << x - b.left << "," << y - b.top;
            if (lit == 5)
                break;
        }
    EXPECT_EQ(lit, 0);
}

// Buttons near a panel's edge stand inside its plate with a margin, as their neighbours do; the
// load button's arrow reached the sample panel's very edge.
TEST_F(EditorDrawing, EdgeButtonsStandInsideTheirPanels)
{
    const auto& panels = Window()->GetRootView()->GetPanels();
    const struct {
        const char* button;
        UI::Window* panel;
        int margin;
    } cases[] = {{"File System Button", panels.samplePanel, 6}, {"Mute Button", panels.samplePanel, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_NE(c.panel, nullptr);
        UI::Window* button = NamedWindow(c.panel, c.button);
        ASSERT_NE(button, nullptr);
        const UI::Rect b = button->GetFrameRect(), p = c.panel->GetFrameRect();
        EXPECT_LE(b.right, p.right - c.margin);
        EXPECT_GE(b.left, p.left + c.margin);
    }
}

// The root view fills itself with the palette's background before its panels, so the gaps between
// them (here the one between the top strip and the generator picker) never show what the surface
// held before, also once the host has made the editor larger.
TEST_F(EditorDrawing, GapsBetweenPanelsShowTheBackgroundAlsoAfterAResize)
{
    const auto& panels = Window()->GetRootView()->GetPanels();
    const uint32_t background = Window()->GetRootView()->GetPaletteColor(String("BackgroundColor")).value_or(0u);
    ASSERT_NE(background >> 24, 0u);
    const struct {
        int32_t width, height;
    } sizes[] = {{1080, 630}, {1200, 700}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        KvEditorRecord record {};
        record.subOperation = 9;
        record.hostWidth = size.width;
        record.hostHeight = size.height;
        ASSERT_EQ(Call(28, 1, slot, &record), kPluginOk);
        ASSERT_TRUE(PumpUntil([&] { return Window()->GetRootView()->Width() == size.width; }));
        const std::shared_ptr<UI::DIBits> shot = Screenshot("editor-gap-" + std::to_string(size.width) + ".png");
        ASSERT_NE(shot, nullptr);
        const UI::Rect g = panels.global->GetFrameRect(), picker = panels.genPicker->GetFrameRect();
        ASSERT_LT(g.right + 1, picker.left);
        int differing = 0;
        for (int y = g.top; y <= g.bottom; ++y)
            for (int x = g.right + 1; x < picker.left; ++x)
                differing += (shot->At(x, y) & 0xFFFFFFu) != (background & 0xFFFFFFu);
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
