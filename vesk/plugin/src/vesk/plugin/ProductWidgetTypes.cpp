/*
 * Ties the type names used in layouts to the classes that implement them. The factory overload
 * fills the table; the canvas overload first copies the default sub-widget creators and then calls
 * the factory one. PluginFactoryImpl calls the factory overload for the editor's canvas, after
 * installing the palettes and before making the window.
 */
#include "vesk/plugin/ProductWidgetTypes.h"

#include "vesk/modulation/VeskModKnob.h"
#include "vesk/modulation/VeskModSliderGroup.h"
#include "vesk/panels/VeskPresetControl.h"
#include "vesk/widgets/IconButtons.h"
#include "vesk/widgets/ListBoxes.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskDrawerButton.h"
#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskEditBox.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskPlacemat.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperMenu.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"
#include "vesk/widgets/VeskSlider.h"
#include "vesk/widgets/Wheel.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/ScrubText.h"
#include "ui/core/Canvas.h"

// In the order of the layout type table: the window maker lists the types in this order.
void RegisterWidgetTypes(WindowFactory& factory)
{
    using namespace UI;
    // The string is the key a layout uses, so its spelling and spacing count: "Icon RadioButton"
    // and "On Off Button" follow different patterns and must stay as they are.
    RegisterWidgetType<VeskLabel>(factory, "Label");
    RegisterWidgetType<ScrubText>(
        factory, "Scrub Text", [](Frame* frame, Window* parent, const String& name) -> Window* {
            // ScrubText takes a parameter as its fourth argument, so it needs a creator of its
            // own. The typed null makes it without a bound parameter.
            return new ScrubText(frame, parent, name, static_cast<Controller::FloatParam*>(nullptr));
        });
    RegisterWidgetType<VeskProperOnOffButton>(factory, "On Off Button");
    RegisterWidgetType<VeskProperCheckBox>(factory, "Check Box");
    RegisterWidgetType<VeskProperComboBox>(factory, "Combo Box");
    RegisterWidgetType<VeskEditBox>(factory, "Edit Box");
    RegisterWidgetType<VeskProperPushButton>(factory, "Push Button");
    RegisterWidgetType<VeskKnob>(factory, "Knob");
    RegisterWidgetType<VeskModKnob>(factory, "Mod Knob");
    RegisterWidgetType<VeskModSliderGroup>(factory, "Mod Slider");
    RegisterWidgetType<DualListBox>(factory, "Dual List Box");
    RegisterWidgetType<Wheel>(factory, "Wheel");
    // The type's constructor takes just frame, parent and name, so no creator is passed here.
    RegisterWidgetType<VeskPresetControl>(factory, "Preset Control");
    RegisterWidgetType<VeskProperMenu>(factory, "Menu");
    RegisterWidgetType<VeskDrawerButton>(factory, "Drawer Button");
    RegisterWidgetType<VeskIconRadioButton>(factory, "Icon RadioButton");
    RegisterWidgetType<VeskIconPushButton>(factory, "Icon PushButton");
    RegisterWidgetType<VeskSlider>(factory, "Slider");
    RegisterWidgetType<VeskPlacemat>(factory, "Placemat");
    // Stands apart from "Dual List Box" because the order is part of the result; do not sort or
    // group these calls.
    RegisterWidgetType<VeskProperListBox>(factory, "List Box");
    RegisterWidgetType<PixmapButton>(factory, "Pixmap Button");
    RegisterWidgetType<Bitmap>(factory, "Bitmap");
    RegisterWidgetType<VeskDropDown>(factory, "Drop Down");
}

void RegisterWidgetTypes(UI::Canvas& canvas)
{
    // Only this overload copies the creators: a caller that uses the factory overload has to see
    // to them itself.
    UI::CopyDefaultCreators(canvas);
    RegisterWidgetTypes(canvas.GetWindowFactory());
}
