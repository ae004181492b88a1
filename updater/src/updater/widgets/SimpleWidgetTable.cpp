/*
 * Builds one table of functions that create the simple widgets, and copies part of it into a
 * canvas. MakeTable fills the table, SimpleWidgetTable keeps the single instance, and
 * InstallUpdaterWidgetCreators takes five creators from it. The canvas's own check box, splitter,
 * tooltip and slider group creators are left as they were. The lambdas capture nothing, so the
 * table holds no reference to a frame or canvas and can serve several of them.
 */
#include "updater/widgets/SimpleWidgetTable.h"

#include "updater/widgets/SimpleScrollBar.h"
#include "updater/widgets/SimpleWidgets.h"

#include "ui/composite/SimplePushButton.h"
#include "ui/composite/SimpleSliderGroup.h"
#include "ui/controls/ComboBox.h"
#include "ui/core/Canvas.h"
#include "ui/core/FocusIndicator.h"

#include <new>

namespace Updater {

namespace {

// The creators allocate with nothrow new, so when memory runs out a caller gets a null pointer
// instead of std::bad_alloc and has to test for it.
UI::DefaultWidgetFactory MakeTable()
{
    UI::DefaultWidgetFactory table;
    table
        .SetFocusIndicatorCreator([](UI::Frame* frame, UI::Window* parent) -> UI::FocusIndicator* {
            return new (std::nothrow) UI::FocusIndicator(frame, parent);
        })
        .SetPushButtonCreator(
            [](UI::Frame* frame, UI::Window* parent, const String& name, const String& caption) -> UI::Window* {
                return new (std::nothrow) UI::SimplePushButton(frame, parent, name, caption, 0, String(), false);
            })
        .SetScrollBarCreator(
            [](UI::Frame* frame, UI::Window* parent, const String& name, bool vertical) -> UI::Window* {
                // The constructor takes an integer orientation in which non-zero means vertical,
                // so the flag is turned into 1 or 0.
                return new (std::nothrow)
                    UI::SimpleScrollBar(frame, parent, name, vertical ? 1 : 0, UI::SimpleScrollBar::kPlainLook);
            })
        .SetComboBoxCreator([](UI::Frame* frame, UI::Window* parent, const String& name, const String& text,
                               int option) -> UI::Window* {
            // The cast gives the null pointer a type, so the argument is plainly an EnumParam
            // pointer; a combo box made here starts without a parameter.
            return new (std::nothrow) UI::ComboBox(frame, parent, name, text,
                                                   static_cast<Controller::EnumParam*>(nullptr), std::nullopt, option);
        })
        .SetComboBoxPopupCreator([](UI::Native::HostWindow* host, UI::Window* comboBox) -> UI::Window* {
            // The popup needs the real ComboBox type, while the factory passes a plain Window. For
            // a window of another kind, or a null one, the cast gives null and no popup is made.
            auto* owner = dynamic_cast<UI::ComboBox*>(comboBox);
            return owner != nullptr ? new (std::nothrow) UI::ComboBoxPopup(host, owner) : nullptr;
        })
        .SetCheckBoxCreator(
            [](UI::Frame* frame, UI::Window* parent, const String& name, const String& label) -> UI::Window* {
                return new (std::nothrow) UI::SimpleCheckBox(frame, parent, name, label);
            })
        .SetSplitterCreator(
            [](UI::Frame* frame, UI::Window* parent, const String& name, int first, int second) -> UI::Window* {
                return new (std::nothrow) UI::SimpleSplitter(frame, parent, name, first, second);
            })
        .SetToolTipCreator([](UI::Frame* frame) -> UI::Window* { return new (std::nothrow) UI::SimpleToolTip(frame); })
        .SetSliderGroupCreator([](const UI::SliderGroupArguments& a) -> UI::Window* {
            return new (std::nothrow) UI::SimpleSliderGroup(a.frame, a.parent, a.name, a.label,
                                                            static_cast<UI::Orientation>(a.orientation), a.param);
        });
    return table;
}

} // namespace

const UI::DefaultWidgetFactory& SimpleWidgetTable()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid; C++ guarantees that concurrent first calls build it just once.
    static const UI::DefaultWidgetFactory table = MakeTable();
    return table;
}

void InstallUpdaterWidgetCreators(UI::Canvas& canvas)
{
    // A reference to the canvas's own factory, not a copy: the calls below change what this canvas
    // creates, while the shared table stays as it is.
    UI::DefaultWidgetFactory& factory = canvas.GetDefaultWidgetFactory();
    const UI::DefaultWidgetFactory& table = SimpleWidgetTable();
    factory.CopyFocusIndicatorCreator(table);
    factory.CopyScrollBarCreator(table);
    factory.CopyComboBoxCreator(table);
    factory.CopyComboBoxPopupCreator(table);
    factory.CopyPushButtonCreator(table);
}

} // namespace Updater
