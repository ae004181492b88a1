/*
 * Checks modulation drawing by painting widgets and probing pixels: arcs on a knob, lines on a
 * slider and the arc of a small amount knob. In the knob and slider tests a fake parameter object
 * is put on the canvas under "fake", the widget binds to it by key path, and the test then changes
 * slot amounts and types directly. Each Painted object is a fresh rendering, so one is made after
 * every change that should show. Expected colours come from the palette by name, and probe
 * positions come mostly from the widget's own geometry.
 */
#include "vesk/modulation/VeskMiniKnob.h"
#include "vesk/modulation/VeskModControllerCommon.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/modulation/VeskModKnobAmountContainer.h"
#include "vesk/synth/modulation/ModSourceType.h"

#include "kvbase/util/params/EnumParamMemory.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "kvbase/util/params/KeyValueCoding.h"

#include "vesk/plugin/widgets/WidgetFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace {

// A parameter and its three slots, published as "fake": Knob_Value with _Target<n>_ModType
// and _Target<n>_Amount.
class FakeTarget : public Controller::KeyValueCoding {
public:
    // All slots start with type 0 and amount 0, so a test sees modulation only in the slots it
    // sets itself.
    FakeTarget(float lo, float hi, float v) : value(v, lo, hi, "")
    {
        for (int s = 0; s < 3; ++s) {
            types.push_back(std::make_unique<Controller::EnumParamMemory>(0u, 0u, 7u));
            amounts.push_back(std::make_unique<Controller::FloatParamMemory>(0.0f, -1.0f, 1.0f, ""));
        }
    }
    // The returned std::any holds a raw pointer to a parameter this object still owns. An any_cast
    // must name the exact stored type, so the casts to the interface pointers matter: without them
    // the any would hold a FloatParamMemory or EnumParamMemory pointer. An unknown key gives an
    // empty any.
    std::any ValueForKey(const String& key) override
    {
        if (key == String("Knob_Value"))
            return static_cast<Controller::FloatParam*>(&value);
        // Slots count from 0, so the keys run from Knob_Value_Target0_ModType to
        // Knob_Value_Target2_Amount.
        for (unsigned s = 0; s < 3; ++s) {
            if (key == String("Knob_Value_Target%1_ModType").ArgUInt(s))
                return static_cast<Controller::EnumParam*>(types[s].get());
            if (key == String("Knob_Value_Target%1_Amount").ArgUInt(s))
                return static_cast<Controller::FloatParam*>(amounts[s].get());
        }
        return {};
    }
    Controller::FloatParamMemory value;
    std::vector<std::unique_ptr<Controller::EnumParamMemory>> types;
    std::vector<std::unique_ptr<Controller::FloatParamMemory>> amounts;
};

struct ModKnobArcsTest : WidgetFixture {
    ModKnobArcsTest() { root.SetBounds(0, 0, 400, 300); }

    // Can be called repeatedly within one test: each call replaces the target and the knob, so
    // references from an earlier call are dead afterwards.
    UI::VeskModKnob& Make(float lo, float hi, float v)
    {
        target = std::make_unique<FakeTarget>(lo, hi, v);
        canvas.RemoveValueForKey("fake");
        canvas.SetValueForKey("fake", static_cast<Controller::KeyValueCoding*>(target.get()));
        delete knob;
        knob = new UI::VeskModKnob(&frame, &root, "Knob");
        knob->SetBounds(0, 0, 88, 77);
        knob->SetControllerKeyPath(String("fake.Knob_Value"));
        return *knob;
    }
    // The body runs before the members are destroyed, so the knob goes while its parent window and
    // its target still exist.
    ~ModKnobArcsTest() override { delete knob; }

    // Each channel within one unit.
    static bool Near(uint32_t p, uint32_t colour)
    {
        // Only the low three bytes are compared, so alpha is ignored. The casts to int keep a
        // difference such as 10 - 11 at -1 instead of wrapping to a huge unsigned number.
        bool close = true;
        for (int shift : {0, 8, 16})
            close = close && std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= 1;
        return close;
    }
    // Whether a pixel within one of the point at the value's angle on the radius has the
    // palette colour, each channel within one unit.
    static bool ColourNear(const Painted& painted, const UI::VeskModKnob& k, float value, float radius, uint32_t colour)
    {
        const auto [cx, cy] = k.GetKnobCentre();
        const float angle = k.AngleForValue(value);
        // The sine is subtracted because pixel rows grow downwards while the angle grows
        // counterclockwise.
        const int x = int(std::floor(cx + std::cos(angle) * radius)),
                  y = int(std::floor(cy - std::sin(angle) * radius));
        // Searching the 3 by 3 block absorbs rounding and antialiasing at the edges of the arc.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (Near(painted.At(x + dx, y + dy), colour))
                    return true;
            }
        return false;
    }

    UI::Window root {&frame, nullptr, "Root"};
    std::unique_ptr<FakeTarget> target; // outlives the knob
    UI::VeskModKnob* knob = nullptr;
};

TEST_F(ModKnobArcsTest, SlotArcsSpanTheModulatedRangeInTheTypesColours)
{
    // With the value at 50 in 0 to 100, an amount of 0.25 spans 0.25 * 100 = 25 units, up to 75;
    // -0.25 reaches down to 25. Types 2 and 5 also draw the mirrored side in their negative
    // colour, while types 1 and 3 draw one side only.
    const struct {
        unsigned type;
        float amount;
        const char* above; // the colour between 50 and 75, or none
        const char* below; // between 25 and 50
    } cases[] = {
        {1, 0.25f, "ModKnobTypeEnvColor", nullptr},
        {1, -0.25f, nullptr, "ModKnobTypeEnvColor"},
        {2, 0.25f, "ModKnobTypeLFOColor", "ModKnobTypeLFONegColor"},
        {2, -0.25f, "ModKnobTypeLFONegColor", "ModKnobTypeLFOColor"},
        {5, 0.25f, "ModKnobTypeATColor", "ModKnobTypeATNegColor"},
        {3, 0.25f, "ModKnobTypeMacroColor", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.amount);
        UI::VeskModKnob& k = Make(0, 100, 50);
        target->amounts[1]->SetValue(c.amount);
        target->types[1]->SetValue(c.type);
        const float radius = k.GetTargetState().GetTarget(1).radius;
        EXPECT_EQ(radius, 23.5f);
        const Painted painted(k);
        // 62.5 and 37.5 are the middles of the two possible spans, well away from their ends.
        for (const auto& [value, name] : {std::pair {62.5f, c.above}, {37.5f, c.below}}) {
            SCOPED_TRACE(value);
            // All six colours are tried at each point, so a wrong colour fails as well as a
            // missing one. A null name expects none of them, and the && keeps std::string from
            // being built from null.
            for (const char* colour : {"ModKnobTypeEnvColor", "ModKnobTypeLFOColor", "ModKnobTypeLFONegColor",
                                       "ModKnobTypeMacroColor", "ModKnobTypeATColor", "ModKnobTypeATNegColor"})
                EXPECT_EQ(ColourNear(painted, k, value, radius, Palette(colour)), name && std::string(name) == colour)
                    << colour;
            EXPECT_FALSE(ColourNear(painted, k, value, 15.0f, Palette("ModKnobTypeNoneColor"))); // no inner arc
        }
        // 87.5 lies beyond the end at 75, so an arc that ran on to the maximum would be caught
        // here.
        EXPECT_FALSE(ColourNear(painted, k, 87.5f, radius, Palette(c.above ? c.above : "ModKnobTypeEnvColor")));
    }
}

TEST_F(ModKnobArcsTest, FullAmountAtTheMaximumHasNoLength)
{
    // The value already sits at the maximum, so 100 + 1.0 * 100 is held to 100 and start and end
    // coincide. The probes just below the maximum would catch an arc drawn backwards.
    UI::VeskModKnob& k = Make(0, 100, 100);
    target->amounts[0]->SetValue(1.0f);
    target->types[0]->SetValue(1);
    const Painted painted(k);
    for (float value : {90.0f, 97.0f})
        EXPECT_FALSE(ColourNear(painted, k, value, 27.5f, Palette("ModKnobTypeEnvColor"))) << value;
    target->types[0]->SetValue(0); // dropped at the next redraw
    const Painted plain(k);
    // With no slot in use the inner arc at radius 15 is back, and 50 lies on it because the value
    // is 100.
    EXPECT_TRUE(ColourNear(plain, k, 50.0f, 15.0f, Palette("ModKnobTypeNoneColor")));
}

TEST_F(ModKnobArcsTest, InnerArcStartsAtZeroOrTheMinimum)
{
    for (bool fromZero : {true, false}) {
        SCOPED_TRACE(fromZero);
        // For a value of 0.5 the arc covers 0 to 0.5 or -1 to 0.5. So 0.25 is covered either way,
        // -0.5 only when starting at the minimum, and 0.8 never.
        UI::VeskModKnob& k = Make(-1, 1, 0.5f);
        k.SetProperty<bool>("Draw Inner Arc From Zero", fromZero);
        const Painted painted(k);
        const uint32_t none = Palette("ModKnobTypeNoneColor");
        EXPECT_TRUE(ColourNear(painted, k, 0.25f, 15.0f, none));
        EXPECT_EQ(ColourNear(painted, k, -0.5f, 15.0f, none), !fromZero);
        EXPECT_FALSE(ColourNear(painted, k, 0.8f, 15.0f, none));
        // The knob's own source type recolours the inner arc; no slot is involved.
        k.SetProperty<DSP::Vesk::ModSourceType>("Modulation Source Type", DSP::Vesk::ModSourceType::Envelope);
        const Painted envelope(k);
        EXPECT_TRUE(ColourNear(envelope, k, 0.25f, 15.0f, Palette("ModKnobTypeEnvColor")));
    }
}

} // namespace

#include "vesk/modulation/VeskModMeter.h"
#include "vesk/modulation/VeskModSliderGroup.h"

namespace {

// Reuses the window, target and pixel helpers of the knob fixture; the inherited knob stays null,
// and deleting null does nothing.
struct ModSliderLinesTest : ModKnobArcsTest {
    UI::VeskModSliderGroup& MakeSlider(int backgroundWidth, float v)
    {
        PutSolid("UI/png/Skin/Slider/lfoslider_back.png", backgroundWidth, 5, 0xFF101010u);
        target = std::make_unique<FakeTarget>(0.0f, 1.0f, v);
        canvas.SetValueForKey("fake", static_cast<Controller::KeyValueCoding*>(target.get()));
        slider = new UI::VeskModSliderGroup(&frame, &root, "LFO Shape");
        slider->SetBounds(0, 0, 76, 55);
        slider->SetControllerKeyPath(String("fake.Knob_Value"));
        return *slider;
    }
    ~ModSliderLinesTest() override { delete slider; }
    // The line's colour at x on the line of the slot (2 pixels over its y).
    bool LineAt(const Painted& painted, int x, unsigned slot, const char* colour) const
    {
        // For a slider the slot's radius serves as a y position: 23.0 means rows 22 and 23, and
        // both must have the colour.
        const int y = int(slider->GetTargetState().GetTarget(slot).radius);
        return Near(painted.At(x, y - 1), Palette(colour)) && Near(painted.At(x, y), Palette(colour));
    }
    UI::VeskModSliderGroup* slider = nullptr;
};

TEST_F(ModSliderLinesTest, LinesRunBesideTheHandleInsideTheBackground)
{
    UI::VeskModSliderGroup& s = MakeSlider(70, 0.5f);
    const float centre = s.GetHandleCentre(0.5f);
    // The amount of 0.25 spans 0.25 to 0.75 around the value 0.5, so 0.35 and 0.65 fall inside it
    // on either side. The assertions below make sure that both probes are clear of the centre.
    const int left = int(s.GetHandleCentre(0.35f)), right = int(s.GetHandleCentre(0.65f));
    ASSERT_LT(left + 1, int(centre));
    ASSERT_GT(right - 1, int(centre));
    target->amounts[1]->SetValue(0.25f);
    target->types[1]->SetValue(2);
    EXPECT_EQ(s.GetTargetState().GetTarget(1).radius, 23.0f);
    {
        const Painted painted(s);
        EXPECT_TRUE(LineAt(painted, left, 1, "ModKnobTypeLFONegColor"));
        EXPECT_TRUE(LineAt(painted, right, 1, "ModKnobTypeLFOColor"));
        EXPECT_TRUE(s.GetMeterContainer()->IsVisible());
    }
    // Turning the sign swaps the two colours of type 2, while both sides stay drawn.
    target->amounts[1]->SetValue(-0.25f);
    {
        const Painted painted(s);
        EXPECT_TRUE(LineAt(painted, left, 1, "ModKnobTypeLFOColor"));
        EXPECT_TRUE(LineAt(painted, right, 1, "ModKnobTypeLFONegColor"));
    }
    // An envelope moving down draws only to the left, and a new radius moves the line.
    target->types[1]->SetValue(1);
    s.SetProperty<float>("Arc 1 Radius", 30.0f);
    {
        const Painted painted(s);
        EXPECT_TRUE(LineAt(painted, left, 1, "ModKnobTypeEnvColor"));
        EXPECT_FALSE(LineAt(painted, right, 1, "ModKnobTypeEnvColor"));
        // The row used at the former radius of 23 must be black again once the line has moved to
        // 30.
        EXPECT_EQ(painted.At(left, 23), 0xFF000000u);
    }
    // This was the only slot in use, so clearing it hides the meter container without a repaint in
    // between.
    target->types[1]->SetValue(0);
    EXPECT_FALSE(s.GetMeterContainer()->IsVisible());
}

TEST_F(ModSliderLinesTest, LinesStopAtTheBackgroundsRightEnd)
{
    UI::VeskModSliderGroup& s = MakeSlider(40, 0.5f);
    // The full amount asks for 0.5 + 1.0, far past the end, so the line's stop is set by the 40
    // pixel background: column 39 has it, 41 and later do not.
    target->amounts[0]->SetValue(1.0f);
    target->types[0]->SetValue(1);
    const Painted painted(s);
    EXPECT_TRUE(LineAt(painted, 39, 0, "ModKnobTypeEnvColor"));
    for (int x : {41, 45, 60})
        EXPECT_FALSE(LineAt(painted, x, 0, "ModKnobTypeEnvColor")) << x;
}

} // namespace

namespace {

TEST_F(ModKnobArcsTest, AmountKnobArcTakesItsSourceTypesColour)
{
    // Declared before the container so that it is destroyed after it, since the mini knob is given
    // its address.
    Controller::FloatParamMemory amount {0.5f, -1.0f, 1.0f, ""};
    UI::VeskModKnobAmountContainer amounts(&frame, &root, "Amounts", false);
    UI::VeskMiniKnob& mini = *amounts.GetKnob(0);
    mini.SetController(&amount);
    // Repaints on each call and scans the whole picture, so the test needs no knowledge of where
    // the arc lies.
    const auto anyNear = [&](uint32_t colour) {
        const Painted painted(mini);
        for (uint32_t p : painted.pixels)
            if (Near(p, colour))
                return true;
        return false;
    };
    const auto allBlack = [&] {
        const Painted painted(mini);
        return std::all_of(painted.pixels.begin(), painted.pixels.end(), [](uint32_t p) { return p == 0xFF000000u; });
    };
    // Unlike the slot arcs, the colour here does not depend on the sign: type 2 shows the same LFO
    // colour for 0.5 and -0.5. The second round also starts from type 0, so the arc has to come
    // back after being hidden.
    for (float value : {0.5f, -0.5f}) {
        SCOPED_TRACE(value);
        amount.SetValue(value);
        mini.OnModTypeChanged(1);
        EXPECT_TRUE(anyNear(Palette("ModKnobTypeEnvColor")));
        mini.OnModTypeChanged(2);
        EXPECT_TRUE(anyNear(Palette("ModKnobTypeLFOColor")));
        mini.OnModTypeChanged(0); // no visible arc whatever the amount
        EXPECT_TRUE(allBlack());
    }
}

} // namespace
