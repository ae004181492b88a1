/*
 * Supplies the product's own widget classes wherever a canvas has to create a sub-widget itself.
 * One shared record of creator functions is built on first use; PrepareCanvas copies three of them
 * into a canvas through CopyDefaultCreators and then gives that canvas its palette.
 */
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "ui/core/Canvas.h"
#include "ui/core/DefaultWidgetFactory.h"
#include "ui/core/FocusIndicator.h"
#include "vesk/ui/VeskPalette.h"
#include "vesk/widgets/VeskEditBox.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperPushButton.h"
#include "vesk/widgets/VeskProperScrollBar.h"

#include <memory>

namespace UI {

VeskLabel::VeskLabel(Frame* frame, Window* parent, const String& name)
    : Text(frame, parent, name, String(), 10u, 4, std::nullopt, std::nullopt, String("LabelTextColor"), true)
{
}

const DefaultWidgetFactory& GetDefaultWidgetFactory()
{
    // Built by the first call and kept for the life of the process, so callers may hold the
    // reference. The language guarantees a single initialisation.
    static const DefaultWidgetFactory record = [] {
        DefaultWidgetFactory made;
        made.SetFocusIndicatorCreator([](Frame* frame, Window* parent) { return new FocusIndicator(frame, parent); })
            .SetComboBoxPopupCreator([](Native::HostWindow* host, Window* comboBox) -> Window* {
                auto* box = dynamic_cast<ComboBox*>(comboBox);
                // The popup needs a real ComboBox; for any other window the creator returns null.
                return box != nullptr ? new VeskProperComboBoxPopup(host, box) : nullptr;
            })
            .SetScrollBarCreator([](Frame* frame, Window* parent, const String& name, bool vertical) -> Window* {
                return new VeskProperScrollBar(frame, parent, name, vertical);
            })
            // The skinned forms of the other standard widgets; a canvas copies only the three above.
            .SetPushButtonCreator(
                [](Frame* frame, Window* parent, const String& name, const String& caption) -> Window* {
                    return new VeskProperPushButton(frame, parent, name, caption);
                })
            .SetComboBoxCreator(
                [](Frame* frame, Window* parent, const String& name, const String& text, int style) -> Window* {
                    // The typed null tells the constructor which kind of parameter is meant while
                    // binding none.
                    return new VeskProperComboBox(frame, parent, name, text,
                                                  static_cast<Controller::EnumParam*>(nullptr), style);
                })
            .SetCheckBoxCreator([](Frame* frame, Window* parent, const String& name, const String& label) -> Window* {
                return new VeskProperCheckBox(frame, parent, name, label, String(), VeskProperCheckBox::LargePower);
            })
            .SetEditBoxCreator([](Frame* frame, Window* parent, const String& name) -> Window* {
                return new VeskEditBox(frame, parent, name);
            });
        return made;
    }();
    return record;
}

// Only these three entries are replaced; the canvas's other creators stay as they were.
void CopyDefaultCreators(Canvas& canvas)
{
    DefaultWidgetFactory& own = canvas.GetDefaultWidgetFactory();
    const DefaultWidgetFactory& product = GetDefaultWidgetFactory();
    own.CopyFocusIndicatorCreator(product);
    own.CopyScrollBarCreator(product);
    own.CopyComboBoxPopupCreator(product);
}

void PrepareCanvas(Canvas& canvas)
{
    CopyDefaultCreators(canvas);
    // Ownership moves to the canvas, so each canvas has a palette of its own.
    canvas.SetPalette(std::make_unique<VeskPalette>());
}

} // namespace UI
