// Values an accessibility client types into widgets: any bytes are applied or refused without
// harm, through the root by the widget's child id. A slider stays inside its positions, a slider
// group's parameter finite inside its range, a refused text changes nothing, and a combo box
// takes only a label it has.
#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "ui/composite/Edit.h"
#include "ui/composite/Slider.h"
#include "ui/composite/SliderGroup.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/core/AccessibilityServer.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

namespace N = UI::Native;

struct Group : UI::SliderGroup {
    // The slider is made first and stored in slider_, because ConnectSlider takes no argument and
    // can only find it through the member.
    Group(UI::Frame* frame, UI::Window* parent, Controller::FloatParam* param)
        : SliderGroup(frame, parent, "Drive", "", UI::Orientation::kHorizontal, param)
    {
        slider_ = new UI::Slider(frame, this, "Drive Slider", 0);
        slider_->SetBounds(0, 0, 100, 20);
        ConnectSlider();
    }
    String GetLabelText() const override { return String("Drive"); }
};

// Members initialise in declaration order: frame takes the address of canvas, so canvas must stay
// above it. The parameters are also ready before the constructor body hands their addresses to the
// widgets.
struct World {
    World()
    {
        Platform::Window::WindowSystem::Install(std::make_unique<Platform::Window::HeadlessWindowSystem>());
        panel = new UI::Window(&frame, nullptr, "Panel");
        frame.AddTopLevelWindow(panel);
        check = new UI::CheckBox(&frame, panel, "Sync CheckBox", "Sync", &checked);
        slider = new UI::Slider(&frame, panel, "Pan Slider", 0);
        slider->SetBounds(0, 0, 100, 20);
        group = new Group(&frame, panel, &drive);
        edit = new UI::Edit(&frame, panel, "Tempo Edit", "", false);
        combo = new UI::ComboBox(&frame, panel, "Wave ComboBox", "", &wave);
        frame.GetAccessibilityRoot();
        root = dynamic_cast<N::AccessibilityServerRootImpl*>(frame.GetAccessibilityServerRoot());
    }
    UI::Canvas canvas {"Fuzz"};
    UI::Frame frame {&canvas};
    Controller::BoolParamMemory checked {false};
    // The range 0 to 1 is repeated as literals in the target's check on drive, so change both
    // together.
    Controller::FloatParamMemory drive {0.5f, 0.0f, 1.0f, ""};
    Controller::EnumParamMemory wave {0, 0, 3, {"Saw", "Square", "Triangle", "Sine"}};
    UI::Window* panel;
    UI::CheckBox* check;
    UI::Slider* slider;
    Group* group;
    UI::Edit* edit;
    UI::ComboBox* combo;
    N::AccessibilityServerRootImpl* root;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One world serves the whole process, so widgets keep what earlier inputs set. The checks
    // therefore compare with values read during this call, not with the initial ones.
    static World world;
    if (size == 0)
        return 0;
    // The order gives the first byte its meaning: 7 % 5 = 2 picks the group. Reordering or adding
    // entries changes what saved inputs test.
    UI::Window* const targets[] = {world.check, world.slider, world.group, world.edit, world.combo};
    UI::Window* target = targets[data[0] % 5];
    // A one-byte input gives length 0, so clearing a widget's text is tried too.
    const String text(reinterpret_cast<const char*>(data + 1), static_cast<unsigned>(size - 1));
    N::Accessible& root = *world.root->GetAccessible();
    const N::Variant id = N::Variant::I4(world.root->ChildIdOf(target));
    String before;
    FUZZ_CHECK(root.get_accValue(id, &before) == N::Result::kOk);
    // Taken before the write, for the check that typing into another widget leaves the combo box
    // alone.
    const std::optional<unsigned> selection = world.combo->GetSelection();

    const N::HResult result = root.put_accValue(id, text);
    FUZZ_CHECK(result == N::Result::kOk || result == N::Result::kInvalidArgument);
    String after;
    FUZZ_CHECK(root.get_accValue(id, &after) == N::Result::kOk);
    if (result != N::Result::kOk)
        FUZZ_CHECK(after == before);
    // Checked whichever widget was the target, so a write that reaches the wrong one is noticed
    // too.
    FUZZ_CHECK(world.slider->GetPosition() >= 0 && world.slider->GetPosition() <= world.slider->GetMaximum());
    const float drive = world.drive.GetValue();
    FUZZ_CHECK(std::isfinite(drive) && drive >= 0.0f && drive <= 1.0f);
    // The selection is tested before it is dereferenced. The chosen label must equal the whole
    // text: accepting "Squ" for "Square" would fail here.
    if (target == world.combo && result == N::Result::kOk)
        FUZZ_CHECK(world.combo->GetSelection() && world.combo->GetItem(*world.combo->GetSelection()) == text);
    if (target != world.combo)
        FUZZ_CHECK(world.combo->GetSelection() == selection);
    String name;
    // The name must still be readable after the write, whether the text was taken or refused.
    FUZZ_CHECK(root.get_accName(id, &name) == N::Result::kOk);
    return 0;
}
