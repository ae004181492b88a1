/*
 * Ties layout type names to the widget classes made for them, and gives the canvas's default
 * widget factory its way of making scroll bars. Both factories are reached through the canvas
 * passed in, so each canvas needs its own call.
 */
#include "vesk/ui/RegisterWidgetTypes.h"

#include "ui/core/Canvas.h"
#include "vesk/widgets/IconButtons.h"
#include "vesk/widgets/ListBoxes.h"
#include "vesk/widgets/VeskDrawerButton.h"
#include "vesk/widgets/VeskPlacemat.h"
#include "vesk/widgets/VeskProperMenu.h"
#include "vesk/widgets/VeskProperScrollBar.h"
#include "vesk/widgets/VeskSlider.h"
#include "vesk/widgets/Wheel.h"

// The product's widgets register here as they are written.
void RegisterWidgetTypes(UI::Canvas& canvas)
{
    WindowFactory& factory = canvas.GetWindowFactory();
    factory.Register<UI::VeskPlacemat>("Placemat");
    factory.Register<UI::Wheel>("Wheel");
    factory.Register<UI::VeskDrawerButton>("Drawer Button");
    factory.Register<UI::VeskIconPushButton>("Icon PushButton");
    factory.Register<UI::VeskIconRadioButton>("Icon RadioButton");
    factory.Register<UI::VeskProperMenu>("Menu");
    factory.Register<UI::VeskProperListBox>("List Box");
    factory.Register<UI::DualListBox>("Dual List Box");
    factory.Register<UI::VeskSlider>("Slider");
    // Scroll bars come from a creator function rather than a type name. The lambda captures
    // nothing, so it stays valid after this function returns.
    canvas.GetDefaultWidgetFactory().SetScrollBarCreator(
        [](UI::Frame* frame, UI::Window* parent, const String& name, bool vertical) -> UI::Window* {
            return new UI::VeskProperScrollBar(frame, parent, name, vertical);
        });
}
