/*
 * Builds a native popup menu piece by piece and turns a chosen item into a call of the widget's
 * callback, with a source name or an operation and step. Items appear in the order the build
 * methods are called, and Show opens the finished menu at the pointer. The object holds the
 * submenus and the tracked connections, so it must live until the menu has closed.
 */
#include "vesk/controllers/ModAssignContextMenuHandler.h"

#include "vesk/controllers/ContextMenuHandler.h"

#include "ui/platform/NativeMenu.h"

namespace UI {

ModAssignContextMenuHandler::ModAssignContextMenuHandler(Native::NativeWindow owner)
    : owner_(owner), menu_(Native::PlatformSupportFactory::Instance().CreatePopupMenu())
{
}

ModAssignContextMenuHandler::~ModAssignContextMenuHandler()
{
    DisconnectTracked();
}

void ModAssignContextMenuHandler::AddCommandItem(const String& label, std::function<void()> action)
{
    Track(menu_->AppendItem(label)->connect([action = std::move(action)] {
        if (action)
            action();
    }));
}

std::shared_ptr<Native::PopupMenu> ModAssignContextMenuHandler::AppendSubmenu(Native::PopupMenu& list,
                                                                              const char* label)
{
    auto submenu = Native::PlatformSupportFactory::Instance().CreatePopupMenu();
    Native::PopupMenu::ItemInfo info;
    info.submenu = submenu;
    list.AppendItemWithInfo(String(label), info);
    // Kept here so that the raw pointer BuildAssignMenu takes from the returned submenu stays
    // valid once the temporary is gone.
    submenus_.push_back(submenu);
    return submenu;
}

void ModAssignContextMenuHandler::BuildAssignMenu(AssignAction assign, bool asSubmenu)
{
    const auto choose = [this, &assign](Native::PopupMenu& list, const String& label, const String& source) {
        // The handler copies the callback and the source, since it runs after this method's
        // arguments are gone.
        Track(list.AppendItem(label)->connect([assign, source] { assign(source); }));
    };
    Native::PopupMenu* list = menu_.get();
    if (asSubmenu)
        list = AppendSubmenu(*menu_, "Assign").get();
    else if (!menu_->GetItems().empty() && assign) {
        // Only a menu that already holds commands gets this item, which sends "None"; the submenu
        // form ends with one that sends "Clear".
        choose(*menu_, String("Clear Mod Assignment"), String("None"));
        menu_->AppendSeparator();
    }
    if (assign) {
        const auto lfo = AppendSubmenu(*list, "LFO");
        // Labels count from 1 and sources from 0: n = 0 shows "LFO 1" and sends "LFO0". Macros
        // count from 1 in both.
        for (uint32_t n = 0; n < 5; ++n)
            choose(*lfo, String("LFO %1").ArgUInt(n + 1), String("LFO%1").ArgUInt(n));
        const auto envelope = AppendSubmenu(*list, "Envelope");
        for (uint32_t n = 0; n < 5; ++n)
            choose(*envelope, String("Env %1").ArgUInt(n + 1), String("ENV%1").ArgUInt(n));
        const auto macro = AppendSubmenu(*list, "Macro");
        for (uint32_t n = 1; n <= 8; ++n)
            choose(*macro, String("Macro %1").ArgUInt(n), String("Macro%1").ArgUInt(n));
        const auto controller = AppendSubmenu(*list, "Controller");
        for (const char* label : {"Key Tracking", "Velocity", "Aftertouch", "Mod Wheel"})
            choose(*controller, String(label), String(label).Replace(String(" "), String()));
    }
    if (asSubmenu && assign)
        choose(*menu_, String("Clear Modulation"), String("Clear"));
}

void ModAssignContextMenuHandler::BuildCombineModeMenu(CombineAction combine, const std::vector<uint32_t>& current)
{
    if (!combine)
        return;
    std::shared_ptr<Native::PopupMenu> steps[2];
    for (uint32_t step = 0; step < 2; ++step) {
        steps[step] = Native::PlatformSupportFactory::Instance().CreatePopupMenu();
        submenus_.push_back(steps[step]);
        // A step missing from current gets 4294967295, which equals no operation, so none of its
        // items is marked.
        const uint32_t now = step < current.size() ? current[step] : uint32_t(-1);
        // The menu order is not the numeric one: Min sends 3 and Max sends 2.
        for (const auto& [label, operation] : {std::pair {"Add", 0u}, {"Mult", 1u}, {"Min", 3u}, {"Max", 2u}})
            Track(steps[step]->AppendItem(String(label), now == operation)->connect([combine, operation, step] {
                combine(operation, step);
            }));
    }
    menu_->AppendSeparator();
    for (uint32_t step = 0; step < 2; ++step) {
        Native::PopupMenu::ItemInfo info;
        info.submenu = steps[step];
        menu_->AppendItemWithInfo(String(step == 0 ? "Combine (Mod 1-2)" : "Combine (Mod 2-3)"), info);
    }
}

void ModAssignContextMenuHandler::Show()
{
    ShowMenuAtPointer(*menu_, owner_);
}

} // namespace UI
