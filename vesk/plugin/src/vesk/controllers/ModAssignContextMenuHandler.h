#pragma once

#include "ui/core/PlatformSupportFactory.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/text/String.h"

#include <functional>
#include <memory>
#include <vector>

namespace UI::Native {
class PopupMenu;
}

namespace UI {

// The menu of a modulation target: its widget's own commands, the sources to assign to its
// slot ("LFO0" ... "ENV4", "Macro1" ... "Macro8", the controllers, "None", "Clear") and the
// operations that combine its three amounts. It passes names and numbers only; what they do
// is the widget's. Lives for one modal menu. UI thread.
class ModAssignContextMenuHandler : public Trackable {
public:
    using AssignAction = std::function<void(const String& source)>;
    // Operation: 0 add, 1 mult, 2 max, 3 min; step 0 joins amounts 1 and 2, step 1 amounts 2 and 3.
    using CombineAction = std::function<void(uint32_t operation, uint32_t step)>;

    explicit ModAssignContextMenuHandler(Native::NativeWindow owner);
    ~ModAssignContextMenuHandler();

    void AddCommandItem(const String& label, std::function<void()> action);
    void BuildAssignMenu(AssignAction assign, bool asSubmenu);
    void BuildCombineModeMenu(CombineAction combine, const std::vector<uint32_t>& current);
    void Show();
    Native::PopupMenu& GetMenu() const { return *menu_; }

private:
    // An item of the list that opens a submenu of its own.
    std::shared_ptr<Native::PopupMenu> AppendSubmenu(Native::PopupMenu& list, const char* label);

    Native::NativeWindow owner_;
    std::shared_ptr<Native::PopupMenu> menu_;
    std::vector<std::shared_ptr<Native::PopupMenu>> submenus_;
};

} // namespace UI
