/*
 * Offers a context menu that carries one parameter's value to and from the clipboard as text. Copy
 * and Paste look the parameter up by its key path each time and try it as float, enum and bool in
 * turn, so the handler keeps no pointer to it. Edit and Rename appear only if the caller passed a
 * function for them.
 */
#include "vesk/controllers/ContextMenuHandler.h"

#include "ui/platform/NativeMenu.h"

#include "kvbase/util/Clipboard.h"
#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"
#include "kvbase/util/params/KeyValueCoding.h"

#include <cmath>

namespace UI {

ContextMenuHandler::ContextMenuHandler(const String& keyPath, Controller::KeyValueCoding* lookup,
                                       Native::NativeWindow owner, std::function<void()> rename,
                                       std::function<void()> edit)
    : keyPath_(keyPath), lookup_(lookup), owner_(owner),
      menu_(Native::PlatformSupportFactory::Instance().CreatePopupMenu()), rename_(std::move(rename)),
      edit_(std::move(edit))
{
    // The item handlers capture this, so each connection is tracked and the destructor can cut
    // them all.
    Track(menu_->AppendItem(String("Copy"))->connect([this] { Copy(); }));
    Track(menu_->AppendItem(String("Paste"))->connect([this] { Paste(); }));
    if (edit_)
        Track(menu_->AppendItem(String("Edit"))->connect([this] { edit_(); }));
    if (rename_) {
        menu_->AppendSeparator();
        Track(menu_->AppendItem(String("Rename"))->connect([this] { rename_(); }));
    }
}

ContextMenuHandler::~ContextMenuHandler()
{
    DisconnectTracked();
}

void ShowMenuAtPointer(Native::PopupMenu& menu, Native::NativeWindow owner)
{
    const checked_value<Point> cursor = Native::PlatformSupportFactory::Instance().GetCursorPosition();
    // When the pointer position cannot be read, the menu opens at 0, 0.
    menu.Track(owner, cursor ? *cursor : Point {0, 0});
}

void ContextMenuHandler::Show()
{
    ShowMenuAtPointer(*menu_, owner_);
}

void ContextMenuHandler::Copy()
{
    String text;
    if (lookup_) {
        // Floats are written with six decimals, 0.5 as "0.500000", and enums as their number,
        // forms that Paste reads back.
        if (auto* param = lookup_->ValueForKeyPathAs<Controller::FloatParam>(keyPath_))
            text = String::NumberFloat(param->GetValue(), 6, 'f');
        else if (auto* choice = lookup_->ValueForKeyPathAs<Controller::EnumParam>(keyPath_))
            text = String::NumberUnsigned(choice->GetValue());
        else if (auto* flag = lookup_->ValueForKeyPathAs<Controller::BoolParam>(keyPath_))
            text = String(flag->GetValue() ? "True" : "False");
    }
    // Emptied even when there is nothing to place on it.
    Util::Clipboard::SetData(reinterpret_cast<Util::Clipboard::OwnerWindow>(owner_), {}, {}, text);
}

void ContextMenuHandler::Paste()
{
    const String text = Util::Clipboard::GetText(reinterpret_cast<Util::Clipboard::OwnerWindow>(owner_),
                                                 kMaxPastedText);
    if (text.IsEmpty() || !lookup_)
        return;
    const checked_value<float> number = text.ToFloat();
    // Text such as "nan" or "inf" never reaches a float parameter. A number for an enum passes
    // through here too: the float lookup finds nothing and the unsigned parse below takes over.
    if (number && std::isfinite(*number)) {
        if (auto* param = lookup_->ValueForKeyPathAs<Controller::FloatParam>(keyPath_)) {
            param->SetValueWithGrab(*number);
            return;
        }
    }
    if (const checked_value<unsigned> index = text.ToUnsigned()) {
        if (auto* choice = lookup_->ValueForKeyPathAs<Controller::EnumParam>(keyPath_))
            choice->SetValueWithGrab(*index);
    }
    // Only the exact text "True" switches the flag on; other non-empty text, "true" and "1"
    // included, switches it off.
    if (auto* flag = lookup_->ValueForKeyPathAs<Controller::BoolParam>(keyPath_))
        flag->SetValueWithGrab(text == "True");
}

} // namespace UI
