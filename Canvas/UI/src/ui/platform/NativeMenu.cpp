/*
 * Holds the model side of popup menus and the menu bar: item records with their labels and
 * signals, the links from a popup to its bar and parent, and the search that turns a command
 * number into a fired signal. The Append methods all go through the virtual InsertItem, while
 * AppendRecord builds the stored record. Invoke tries the command table first and then the popups,
 * depth first. The links back are plain pointers, so the owning side clears them when it lets go.
 */
#include "ui/platform/NativeMenu.h"

#include "kvbase/util/text/Translation.h"
#include "ui/core/TestAutomation.h"

namespace UI::Native {

namespace {

// Reports a command's search to test automation: "Invoking" at once, the result text at the end.
class InvokeReport {
public:
    explicit InvokeReport(uint32_t command) : command_(static_cast<int32_t>(command))
    {
        TestAutomation::Log("MenuInvoke", "Invoking", command_);
    }
    ~InvokeReport() { TestAutomation::Log("MenuInvoke", result_, command_); }
    InvokeReport(const InvokeReport&) = delete;
    InvokeReport& operator=(const InvokeReport&) = delete;
    void NotHandled() { result_ = "Not Handled"; }

private:
    int32_t command_;
    // Logged by the destructor, so each way out of a search reports; only a search that finds
    // nothing has to call NotHandled.
    const char* result_ = "Handled";
};

bool ShowsItself(int key)
{
    return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == ',' || key == '.' || key == 8;
}

} // namespace

PopupMenu::~PopupMenu() = default;

// "Copy" with kControlFlag and key 'C' becomes "Copy", a tab and "Ctrl+C". The code 0x2E is tested
// before ShowsItself, so it reads as Del and not as a full stop.
String PopupMenu::ShortcutLabel(const String& label, int modifierFlags, int key, const Language::Translator* translator)
{
    if (key == 0)
        return label;
    if (key == 0x2E)
        return label + "\tDel";
    if (key == 8)
        return label + "\tBackspace";
    String text = label + "\t";
    if ((modifierFlags & kControlFlag) != 0)
        text += translator != nullptr ? translator->Translate("Ctrl", String()) + "+" : String("Ctrl+");
    if ((modifierFlags & kShiftFlag) != 0)
        text += "Shift+";
    text += ShowsItself(key) ? String(static_cast<char>(key)) : String("?");
    return text;
}

// The returned reference points into items_ and is valid only until the next append.
PopupMenu::Item& PopupMenu::AppendRecord(bool separator, const String& label, int modifierFlags, int key,
                                         std::shared_ptr<PopupMenu> submenu, std::optional<int> tag,
                                         std::optional<uint32_t> id, const Language::Translator* translator)
{
    Item item;
    item.activated = std::make_shared<ActivationSignal>();
    item.separator = separator;
    if (!separator) {
        item.label = ShortcutLabel(label, modifierFlags, key, translator);
        // Numbers start at 1: a given id of 4 is stored as 5, and the third record without one
        // gets 3.
        item.id = id ? *id + 1 : static_cast<uint32_t>(items_.size()) + 1;
        item.modifierFlags = modifierFlags;
        item.key = key;
        item.tag = tag;
        // Set before the move below, which leaves submenu null.
        if (submenu)
            submenu->parent_ = this;
        item.submenu = std::move(submenu);
    }
    items_.push_back(std::move(item));
    return items_.back();
}

void PopupMenu::UpdateMenuBar()
{
    if (menuBar_ != nullptr)
        menuBar_->Update();
}

void PopupMenu::ForgetSubmenus()
{
    for (Item& item : items_) {
        // A submenu since adopted by another popup keeps its link to that one.
        if (item.submenu && item.submenu->parent_ == this)
            item.submenu->parent_ = nullptr;
    }
}

void PopupMenu::AppendSeparator()
{
    InsertItem(true, String(), false, 0, 0, nullptr, std::nullopt, std::nullopt, nullptr);
}

PopupMenu::ActivationSignal* PopupMenu::AppendItem(const String& label, bool checked, std::optional<int> tag,
                                                   std::optional<uint32_t> id)
{
    return InsertItem(false, label, checked, 0, 0, nullptr, tag, id, nullptr);
}

PopupMenu::ActivationSignal* PopupMenu::AppendItemWithInfo(const String& label, const ItemInfo& info)
{
    ActivationSignal* signal = InsertItem(false, label, info.checked, info.modifierFlags, info.key, info.submenu,
                                          info.tag, info.id, info.translator);
    // The new item is the last one; the test keeps size() - 1 from wrapping round on an empty
    // list.
    if (!items_.empty())
        SetItemEnabled(items_.size() - 1, info.enabled);
    return signal;
}

Menu::~Menu()
{
    // Callers may keep popups longer than the bar.
    for (const std::shared_ptr<PopupMenu>& popup : popups_) {
        if (popup->menuBar_ == this)
            popup->menuBar_ = nullptr;
    }
}

// The popup must not be null. Adopting one that another bar holds redirects its link, which is why
// the destructor compares before clearing.
void Menu::AdoptPopup(std::shared_ptr<PopupMenu> popup, bool shown)
{
    popup->shownInBar_ = shown;
    popup->menuBar_ = this;
    popups_.push_back(std::move(popup));
}

bool Menu::Invoke(uint32_t command)
{
    // Reports nest: a match in the second popup logs Invoking twice, Not Handled, Invoking, then
    // Handled for the popup and for the bar.
    InvokeReport report(command);
    if (auto entry = commands_.find(command); entry != commands_.end()) {
        if (entry->second != nullptr)
            (*entry->second)();
        return true;
    }
    // A copy: an action may change the bar.
    for (const std::shared_ptr<PopupMenu>& popup : std::vector(popups_)) {
        if (InvokeInPopup(*popup, command))
            return true;
    }
    report.NotHandled();
    return false;
}

bool Menu::InvokeInPopup(PopupMenu& popup, uint32_t command)
{
    InvokeReport report(command);
    for (size_t i = 0; i < popup.items_.size(); ++i) {
        const PopupMenu::Item& item = popup.items_[i];
        if (!item.separator && item.id == command) {
            // Kept alive across the action, which may clear the menu.
            const std::shared_ptr<PopupMenu::ActivationSignal> signal = item.activated;
            if (signal)
                (*signal)();
            // Returns without touching item again, as the action may have destroyed it.
            return true;
        }
        if (item.submenu) {
            // Holds the submenu while an action inside it runs. If nothing matched, no action ran,
            // so the loop can go on over unchanged items.
            const std::shared_ptr<PopupMenu> submenu = item.submenu;
            if (InvokeInPopup(*submenu, command))
                return true;
        }
    }
    report.NotHandled();
    return false;
}

} // namespace UI::Native
