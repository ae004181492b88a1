#pragma once

#include "ui/platform/NativeMenu.h"

#include <vector>

namespace UI::Native {

class PopupMenuNative;

// What the platform's popup shows of an item, apart from the model: its text, number, check
// mark and dimming, its submenu and the signal it fires.
struct ShownMenuItem {
    bool separator = false;
    uint32_t id = 0;
    String text;
    bool checked = false;
    bool grayed = false;
    PopupMenuNative* submenu = nullptr;
    PopupMenu::ActivationSignal* data = nullptr;
};

// The popup menu of this platform: drawn by the toolkit in a pop-up window of the window system,
// with its own loop while it is open (see PopupMenuLoop.h). UI thread only.
class PopupMenuNative final : public PopupMenu {
public:
    PopupMenuNative() = default;
    ~PopupMenuNative() override;

    void SetItemLabel(size_t index, const String& label) override;
    void SetItemEnabled(size_t index, bool enabled) override;
    void SetItemChecked(size_t index, bool checked) override;
    void SetItemShortcut(size_t index, const std::array<uint8_t, 4>& flags, uint16_t key, const String& text) override;
    void ClearItemShortcut(size_t index) override;
    void Clear() override;
    std::optional<uint32_t> Track(NativeWindow owner, const Point& screen) override;
    void AssignIds(uint32_t& counter, std::vector<Accelerator>& accelerators) override;
    ActivationSignal* InsertItem(bool separator, const String& label, bool checked, int modifierFlags, int key,
                                 std::shared_ptr<PopupMenu> submenu, std::optional<int> tag, std::optional<uint32_t> id,
                                 const Language::Translator* translator) override;

    const std::vector<ShownMenuItem>& GetShownItems() const { return shown_; }
    // The shown item with that number, submenus searched too; null when none.
    const ShownMenuItem* FindShownItem(uint32_t id) const;

private:
    void UpdateItemText(size_t index);

    std::vector<ShownMenuItem> shown_;
};

// The menu bar of this platform: titles the owner host window draws as a band above its frame.
class MenuNative final : public Menu {
public:
    struct Title {
        String text;
        PopupMenuNative* popup = nullptr;
    };

    MenuNative() = default;
    ~MenuNative() override;

    void AddPopup(const String& title, std::shared_ptr<PopupMenu> popup, bool shown) override;
    uintptr_t GetNativeHandle() const override { return reinterpret_cast<uintptr_t>(this); }
    std::shared_ptr<PopupMenu> GetPopup(size_t position) const override;
    void Update() override;

    // The shown popups, in bar order.
    const std::vector<Title>& GetTitles() const { return titles_; }

private:
    std::vector<Title> titles_;
};

} // namespace UI::Native
