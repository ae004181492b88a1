#include "ui/core/MessageBox.h"

#include "ui/core/MessageBoxScope.h"
#include "ui/core/ModalWindowGuard.h"

#include <optional>

namespace UI::Native {

namespace {

std::u16string Wide(const String& text)
{
    const auto wide = text.ToWide();
    return wide ? std::u16string(wide.get()) : std::u16string();
}

bool Present(MessageBoxRequest request, const String* caption, const String* text)
{
    // Reported around the box for the String forms, in this order: report, disable, box, enable, dismissal.
    std::optional<MessageBoxScope> report;
    if (caption != nullptr)
        report.emplace(*caption, *text);
    const ModalWindowGuard guard(request.owner);
    return PlatformSupportFactory::Instance().ShowMessageBox(request);
}

MessageBoxRequest Request(NativeWindow owner, MessageBoxRequest::Buttons buttons, bool secondIsDefault,
                          bool systemModal, int iconKind)
{
    MessageBoxRequest request;
    request.owner = owner;
    request.buttons = buttons;
    request.secondIsDefault = secondIsDefault;
    request.systemModal = systemModal;
    request.iconKind = iconKind >= 0 && iconKind <= 4 ? iconKind : 0;
    return request;
}

bool Ask(NativeWindow owner, const String& caption, const String& text, MessageBoxRequest::Buttons buttons,
         bool secondIsDefault, bool systemModal, int iconKind)
{
    MessageBoxRequest request = Request(owner, buttons, secondIsDefault, systemModal, iconKind);
    request.caption = Wide(caption);
    request.text = Wide(text);
    return Present(std::move(request), &caption, &text);
}

} // namespace

void ShowMessageBox(NativeWindow owner, const String& caption, const String& text, bool systemModal, int iconKind)
{
    Ask(owner, caption, text, MessageBoxRequest::Buttons::Ok, false, systemModal, iconKind);
}

bool AskOkCancel(NativeWindow owner, const String& caption, const String& text, bool defaultCancel, bool systemModal,
                 int iconKind)
{
    return Ask(owner, caption, text, MessageBoxRequest::Buttons::OkCancel, defaultCancel, systemModal, iconKind);
}

bool AskYesNo(NativeWindow owner, const String& caption, const String& text, bool defaultNo, bool systemModal,
              int iconKind)
{
    return Ask(owner, caption, text, MessageBoxRequest::Buttons::YesNo, defaultNo, systemModal, iconKind);
}

void ShowMessageBoxWide(NativeWindow owner, const std::u16string& caption, const std::u16string& text, bool,
                        bool systemModal, int iconKind)
{
    MessageBoxRequest request = Request(owner, MessageBoxRequest::Buttons::Ok, false, systemModal, iconKind);
    request.caption = caption;
    request.text = text;
    Present(std::move(request), nullptr, nullptr);
}

} // namespace UI::Native
