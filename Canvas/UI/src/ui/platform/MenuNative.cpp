#include "ui/platform/MenuNative.h"

#include "ui/core/HostWindow.h"
#include "ui/platform/Application.h"
#include "ui/platform/PopupMenuLoop.h"

namespace UI::Native {

PopupMenuNative::~PopupMenuNative() = default;

PopupMenu::ActivationSignal* PopupMenuNative::InsertItem(bool separator, const String& label, bool checked,
                                                         int modifierFlags, int key, std::shared_ptr<PopupMenu> submenu,
                                                         std::optional<int> tag, std::optional<uint32_t> id,
                                                         const Language::Translator* translator)
{
    auto* shownSubmenu = dynamic_cast<PopupMenuNative*>(submenu.get());
    Item& item = AppendRecord(separator, label, modifierFlags, key, std::move(submenu), tag, id, translator);
    ActivationSignal* signal = separator ? nullptr : item.activated.get();
    ShownMenuItem shown;
    shown.separator = separator;
    if (!separator) {
        shown.id = item.id;
        shown.text = item.label;
        shown.checked = checked;
        shown.submenu = shownSubmenu;
        shown.data = item.activated.get();
    }
    shown_.push_back(shown);
    UpdateMenuBar();
    return signal;
}

void PopupMenuNative::UpdateItemText(size_t index)
{
    const Item& item = items_[index];
    String text = item.label;
    if (item.shortcutPresent && !item.shortcutText.IsEmpty())
        text = text + "\t" + item.shortcutText;
    shown_[index].text = text;
}

void PopupMenuNative::SetItemLabel(size_t index, const String& label)
{
    if (index >= items_.size())
        return;
    items_[index].label = label;
    UpdateItemText(index);
}

void PopupMenuNative::SetItemEnabled(size_t index, bool enabled)
{
    if (index >= items_.size())
        return;
    items_[index].enabled = enabled;
    shown_[index].grayed = !enabled;
}

void PopupMenuNative::SetItemChecked(size_t index, bool checked)
{
    if (index < items_.size())
        shown_[index].checked = checked;
}

void PopupMenuNative::SetItemShortcut(size_t index, const std::array<uint8_t, 4>& flags, uint16_t key,
                                      const String& text)
{
    if (index >= items_.size())
        return;
    Item& item = items_[index];
    item.shortcutFlags = flags;
    item.shortcutKey = key;
    item.shortcutText = text;
    item.shortcutPresent = true;
    UpdateItemText(index);
}

void PopupMenuNative::ClearItemShortcut(size_t index)
{
    if (index >= items_.size())
        return;
    Item& item = items_[index];
    item.shortcutFlags = {};
    item.shortcutKey = 0;
    item.shortcutPresent = false;
    item.shortcutText = String();
    UpdateItemText(index);
}

void PopupMenuNative::Clear()
{
    while (!shown_.empty())
        shown_.pop_back();
    ForgetSubmenus();
    items_.clear();
    UpdateMenuBar();
}

void PopupMenuNative::AssignIds(uint32_t& counter, std::vector<Accelerator>& accelerators)
{
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        if (item.separator) {
            ++counter;
            continue;
        }
        item.id = counter;
        shown_[i].id = counter;
        ++counter;
        if (item.key != 0) {
            Accelerator entry;
            entry.flags = Accelerator::kVirtualKey;
            if ((item.modifierFlags & kControlFlag) != 0)
                entry.flags |= Accelerator::kControl;
            if ((item.modifierFlags & kShiftFlag) != 0)
                entry.flags |= Accelerator::kShift;
            entry.key = static_cast<uint16_t>(item.key);
            entry.command = static_cast<uint16_t>(item.id);
            accelerators.push_back(entry);
        }
        if (item.submenu)
            item.submenu->AssignIds(counter, accelerators);
    }
}

const ShownMenuItem* PopupMenuNative::FindShownItem(uint32_t id) const
{
    for (const ShownMenuItem& item : shown_) {
        if (!item.separator && item.id == id)
            return &item;
        if (item.submenu != nullptr) {
            if (const ShownMenuItem* found = item.submenu->FindShownItem(id))
                return found;
        }
    }
    return nullptr;
}

std::optional<uint32_t> PopupMenuNative::Track(NativeWindow owner, const Point& screen)
{
    uint32_t counter = 1;
    std::vector<Accelerator> ignored; // a popup's shortcuts are shown, never installed
    AssignIds(counter, ignored);
    const uint32_t chosen = RunPopupMenuLoop(*this, owner, screen);
    if (chosen == 0)
        return std::nullopt;
    const ShownMenuItem* item = FindShownItem(chosen);
    if (item == nullptr)
        return std::nullopt;
    if (item->data != nullptr)
        (*item->data)();
    return chosen - 1;
}

MenuNative::~MenuNative() = default;

void MenuNative::AddPopup(const String& title, std::shared_ptr<PopupMenu> popup, bool shown)
{
    if (!popup)
        return;
    if (shown)
        titles_.push_back({title, dynamic_cast<PopupMenuNative*>(popup.get())});
    AdoptPopup(std::move(popup), shown);
    Update();
}

std::shared_ptr<PopupMenu> MenuNative::GetPopup(size_t position) const
{
    return position < popups_.size() ? popups_[position] : nullptr;
}

void MenuNative::Update()
{
    uint32_t counter = 1;
    std::vector<Accelerator> accelerators;
    for (const std::shared_ptr<PopupMenu>& popup : popups_) {
        if (popup->IsShownInBar())
            popup->AssignIds(counter, accelerators);
    }
    if (Application* application = Application::GetCurrent()) {
        application->SetAcceleratorTable(accelerators.empty() ? nullptr
                                                              : std::make_unique<AcceleratorTable>(accelerators));
    }
    if (owner_ != nullptr)
        owner_->MenuBarChanged();
}

} // namespace UI::Native
