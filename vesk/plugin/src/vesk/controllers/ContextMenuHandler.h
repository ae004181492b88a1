#pragma once

#include "ui/core/PlatformSupportFactory.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/text/String.h"

#include <functional>
#include <memory>

namespace Controller {
class KeyValueCoding;
}

namespace UI::Native {
class PopupMenu;
}

namespace UI {

// Shows the menu at the mouse pointer ((0, 0) when it is not known), owned by the window; the
// chosen item's action has run when it returns.
void ShowMenuAtPointer(Native::PopupMenu& menu, Native::NativeWindow owner);

// The menu of one parameter widget: "Copy" and "Paste" of its value as clipboard text, and the
// caller's "Edit" and "Rename" when given. Lives for one modal menu. UI thread.
class ContextMenuHandler : public Trackable {
public:
    static constexpr size_t kMaxPastedText = 10000;

    ContextMenuHandler(const String& keyPath, Controller::KeyValueCoding* lookup, Native::NativeWindow owner,
                       std::function<void()> rename, std::function<void()> edit);
    ~ContextMenuHandler();

    // At the mouse pointer; the chosen action has run when it returns.
    void Show();
    void Copy();
    void Paste();
    Native::PopupMenu& GetMenu() const { return *menu_; }
    const String& GetKeyPath() const { return keyPath_; }

private:
    String keyPath_;
    Controller::KeyValueCoding* lookup_;
    Native::NativeWindow owner_;
    std::shared_ptr<Native::PopupMenu> menu_;
    std::function<void()> rename_;
    std::function<void()> edit_;
};

} // namespace UI
