#pragma once

#include "kvbase/util/Object.h"
#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/Accelerators.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Language {
class Translator;
}

namespace UI::Native {

class HostWindow;
class Menu;

// A popup menu of the platform layer: context menus, and the menus of a menu bar. Items carry
// an activation signal the caller connects its action to; ids are renumbered depth first
// (separators take a number) before every showing and whenever the bar changes. The platform's
// backend keeps the shown side of each item. UI thread only.
class PopupMenu : public Trackable {
public:
    using ActivationSignal = boost::signals2::signal<void()>;
    static constexpr int kControlFlag = 8;
    static constexpr int kShiftFlag = 16;

    struct Item {
        bool separator = false;
        uint32_t id = 0;
        String label; // with the shortcut text built at insertion
        std::shared_ptr<ActivationSignal> activated;
        int modifierFlags = 0;
        int key = 0; // a virtual-key code, 0 for none
        std::shared_ptr<PopupMenu> submenu;
        bool enabled = true;
        std::optional<int> tag;
        std::array<uint8_t, 4> shortcutFlags {};
        uint16_t shortcutKey = 0;
        bool shortcutPresent = false;
        String shortcutText;
    };

    struct ItemInfo {
        bool checked = false;
        bool enabled = true;
        int modifierFlags = 0;
        int key = 0;
        std::shared_ptr<PopupMenu> submenu;
        std::optional<int> tag;
        std::optional<uint32_t> id;
        const Language::Translator* translator = nullptr;
    };

    virtual ~PopupMenu();

    // Index-taking operations ignore an index at or beyond the item count.
    virtual void SetItemLabel(size_t index, const String& label) = 0;
    virtual void SetItemEnabled(size_t index, bool enabled) = 0;
    virtual void SetItemChecked(size_t index, bool checked) = 0;
    virtual void SetItemShortcut(size_t index, const std::array<uint8_t, 4>& flags, uint16_t key,
                                 const String& text) = 0;
    virtual void ClearItemShortcut(size_t index) = 0;
    virtual void Clear() = 0;
    // Shows the menu at the screen point, owned by the window, until the user chooses or
    // dismisses it; the chosen item's signal fires before the answer, its number - 1 (its place
    // in the depth-first numbering). Empty when dismissed.
    virtual std::optional<uint32_t> Track(NativeWindow owner, const Point& screen) = 0;
    virtual void AssignIds(uint32_t& counter, std::vector<Accelerator>& accelerators) = 0;
    // Appends an item; its activation signal, null for a separator.
    virtual ActivationSignal* InsertItem(bool separator, const String& label, bool checked, int modifierFlags, int key,
                                         std::shared_ptr<PopupMenu> submenu, std::optional<int> tag,
                                         std::optional<uint32_t> id, const Language::Translator* translator) = 0;

    void AppendSeparator();
    ActivationSignal* AppendItem(const String& label, bool checked = false, std::optional<int> tag = std::nullopt,
                                 std::optional<uint32_t> id = std::nullopt);
    ActivationSignal* AppendItemWithInfo(const String& label, const ItemInfo& info);

    const std::vector<Item>& GetItems() const { return items_; }
    Menu* GetMenuBar() const { return menuBar_; }
    PopupMenu* GetParentPopup() const { return parent_; }
    bool IsShownInBar() const { return shownInBar_; }

    // The label with its shortcut text: a tab, then "Del", "Backspace" or the modifiers and the
    // key's character ("?" for a key without one).
    static String ShortcutLabel(const String& label, int modifierFlags, int key,
                                const Language::Translator* translator);

protected:
    PopupMenu() = default;
    // The model's side of an insert: the record appended, the submenu adopted.
    Item& AppendRecord(bool separator, const String& label, int modifierFlags, int key,
                       std::shared_ptr<PopupMenu> submenu, std::optional<int> tag, std::optional<uint32_t> id,
                       const Language::Translator* translator);
    void UpdateMenuBar();
    // Submenus that live on elsewhere after a clear are nobody's submenus any more.
    void ForgetSubmenus();

    std::vector<Item> items_;
    bool shownInBar_ = true;
    Menu* menuBar_ = nullptr;
    PopupMenu* parent_ = nullptr;

    friend class Menu;
};

// The menu bar of a top-level host window: its popups, a command table and the window that
// owns it. UI thread only.
class Menu {
public:
    virtual ~Menu();

    virtual void AddPopup(const String& title, std::shared_ptr<PopupMenu> popup, bool shown) = 0;
    // Runs the command: the command table's signal, else the first item of any popup (shown or
    // not) with that id. True when something ran or the table holds the id. Reports
    // "MenuInvoke" to test automation, once for the bar and once for each popup searched.
    virtual bool Invoke(uint32_t command);
    virtual uintptr_t GetNativeHandle() const = 0;
    // Empty out of range.
    virtual std::shared_ptr<PopupMenu> GetPopup(size_t position) const = 0;
    // Renumbers the shown popups from 1, installs their shortcuts in the application and
    // redraws the owner's bar.
    virtual void Update() = 0;

    const std::vector<std::shared_ptr<PopupMenu>>& GetPopups() const { return popups_; }
    std::map<uint32_t, PopupMenu::ActivationSignal*>& GetCommandTable() { return commands_; }
    HostWindow* GetOwner() const { return owner_; }
    void SetOwner(HostWindow* owner) { owner_ = owner; }

    static bool InvokeInPopup(PopupMenu& popup, uint32_t command);

protected:
    Menu() = default;
    void AdoptPopup(std::shared_ptr<PopupMenu> popup, bool shown);

    std::vector<std::shared_ptr<PopupMenu>> popups_;
    std::map<uint32_t, PopupMenu::ActivationSignal*> commands_;
    HostWindow* owner_ = nullptr;
};

} // namespace UI::Native
