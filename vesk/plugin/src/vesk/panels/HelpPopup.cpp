/*
 * Builds the help menu's five buttons and turns a click into a numbered help request, followed by
 * closing the menu.
 */
#include "vesk/panels/HelpPopup.h"

#include "vesk/panels/PopupManagerBase.h"
#include "vesk/widgets/VeskProperPushButton.h"

namespace UI {

HelpPopup::HelpPopup(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : VeskPopupWindow(frame, parent, name, controller, kIndex, InfoPopover)
{
    // The position in this list is the number sent with HelpResourceRequested, so reordering the
    // captions changes which resource each button asks for.
    const char* const captions[] = {"Help", "Tutorial", "Videos", "Sounds", "About"};
    for (uint32_t i = 0; i < 5; ++i) {
        buttons_[i] = new VeskProperPushButton(frame, this, String(captions[i]) + " Button", String(captions[i]));
        buttons_[i]->Clicked.connect([this, i] {
            HelpResourceRequested(i);
            // The request may have shown another popup already, which hid this one.
            if (PopupManagerBase* manager = GetPopupManager())
                manager->ClosePopup(kIndex);
        });
    }
    SetLayoutName(String("Layout_HelpPopup"));
    LoadOwnLayout();
}

HelpPopup::~HelpPopup() = default;

} // namespace UI
