/*
 * Builds the popup menu for one modulation source. AddAssignmentItems hangs a submenu of targets
 * on the main menu, AddClearAllItem puts the clearing item after it, and Show opens the result at
 * the pointer. The assignments must go in first, because the clearing item takes its enabled state
 * from the flag they leave behind. Clicks reach the caller's functions through connections that
 * stay tracked until destruction.
 */
#include "vesk/controllers/ModOutputContextMenuHandler.h"

#include "vesk/controllers/ContextMenuHandler.h"

#include "ui/platform/NativeMenu.h"

namespace UI {

checked_value<uint32_t> ParseDigit(char c)
{
    if (c < '0' || c > '9')
        return {};
    return static_cast<uint32_t>(c - '0');
}

ModOutputContextMenuHandler::ModOutputContextMenuHandler(Native::NativeWindow owner)
    : owner_(owner), menu_(Native::PlatformSupportFactory::Instance().CreatePopupMenu())
{
}

ModOutputContextMenuHandler::~ModOutputContextMenuHandler()
{
    // Runs before the members are destroyed, so the item handlers are disconnected while both
    // menus still exist.
    DisconnectTracked();
}

String ModOutputContextMenuHandler::DisplayName(const String& module)
{
    // An empty name has no last character to read, so it gets no digit and comes back unchanged.
    const checked_value<uint32_t> digit = module.IsEmpty() ? checked_value<uint32_t>()
                                                           : ParseDigit(module.CStr()[module.Length() - 1]);
    for (const char* kind : {"LFO", "ENV", "Pool"}) {
        if (!module.IndexOfString(kind))
            continue;
        return digit ? String(kind) + String::NumberUnsigned(*digit + 1) : module;
    }
    return module;
}

void ModOutputContextMenuHandler::AddAssignmentItems(RemoveAction remove, const std::vector<Target>& targets)
{
    assignments_ = Native::PlatformSupportFactory::Instance().CreatePopupMenu();
    for (const auto& [module, input] : targets)
        Track(assignments_->AppendItem(DisplayName(module) + " " + input, true)
                  ->connect([remove, module = module, input = input] {
                      // The lambda owns copies of both names, since the targets vector may be gone
                      // by the time an item is clicked.
                      if (remove)
                          remove(module, input);
                  }));
    hasAssignments_ = !targets.empty();
    if (!hasAssignments_) {
        assignments_->AppendItem(String("None"));
        // The submenu is new and had no targets, so the placeholder is item 0.
        assignments_->SetItemEnabled(0, false);
    }
    Native::PopupMenu::ItemInfo info;
    info.submenu = assignments_;
    menu_->AppendItemWithInfo(String("Current Assignments"), info);
}

void ModOutputContextMenuHandler::AddClearAllItem(std::function<void()> clear)
{
    if (!menu_->GetItems().empty())
        menu_->AppendSeparator();
    Track(menu_->AppendItem(String("Clear All Assignments"))->connect([clear = std::move(clear)] {
        if (clear)
            clear();
    }));
    menu_->SetItemEnabled(menu_->GetItems().size() - 1, hasAssignments_);
}

void ModOutputContextMenuHandler::Show()
{
    ShowMenuAtPointer(*menu_, owner_);
}

} // namespace UI
