#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace UI {

class Text;

// The pop-up menu drawn inside the canvas: a column of text items, each with an activation
// signal and an optional submenu, opened under the pointer, highlighting the item under the
// mouse and emitting the chosen item's signal. A subclass draws it. UI thread only.
class Menu : public Window {
public:
    using ActivationSignal = boost::signals2::signal<void()>;

    // Inclusive; empty until the next layout.
    struct Extent {
        int first = 0;
        int last = -1;
        friend bool operator==(const Extent&, const Extent&) = default;
    };
    struct Item {
        std::shared_ptr<Text> text;
        Extent horizontal;
        Extent vertical;
        Menu* submenu = nullptr;
        std::shared_ptr<ActivationSignal> activated;
    };

    // Hidden; a layout writer keeps it without geometry.
    Menu(Frame* frame, Window* parent, const String& name);
    ~Menu() override;

    boost::signals2::signal<void()> Closed;

    void Draw(DrawContext& context) override = 0;
    void OnBoundsChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnRightMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;

    // The item under the point (menu coordinates), margins included.
    virtual std::optional<int> HitTest(const Point& point) const;

    // A "Text Item %1" label child. While the menu is open: nothing is added and the spare
    // signal comes back.
    std::shared_ptr<ActivationSignal> AddTextItem(const String& label, Menu* submenu);
    std::shared_ptr<ActivationSignal> AddItem(std::shared_ptr<Text> text, Menu* submenu);
    // Clears the open flag too.
    void Clear();
    // With items only: shows the menu in front, takes the mouse capture (unless switched off).
    void Open();
    // Hides the menu and emits Closed; the open flag stays until Clear.
    void Close();
    void SetHighlight(int index, bool valid);
    // Where the right press that opened the menu was, in menu coordinates.
    void SetOpenPoint(int x, int y, bool valid);
    void Layout();
    void UpdateSize();

    const std::vector<Item>& GetItems() const { return items_; }
    std::optional<int> GetHighlight() const { return highlight_; }
    bool IsOpen() const { return open_; }
    int GetItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height) { itemHeight_ = height; }
    int GetMargin() const { return margin_; }
    void SetMargin(int margin) { margin_ = margin; }
    int GetTextMargin() const { return textMargin_; }
    void SetTextMargin(int margin) { textMargin_ = margin; }
    std::optional<int> GetMinimumWidth() const { return minimumWidth_; }
    void SetMinimumWidth(std::optional<int> width) { minimumWidth_ = width; }
    // 0 left, 1 centred, 2 right.
    int GetTextAlignment() const { return textAlignment_; }
    void SetTextAlignment(int alignment) { textAlignment_ = alignment; }
    bool GetCaptureWhileOpen() const { return captureWhileOpen_; }
    void SetCaptureWhileOpen(bool capture) { captureWhileOpen_ = capture; }

private:
    Menu* OpenSubmenu() const;
    Point ToSubmenu(const Point& point, const Menu& submenu) const;
    bool Inside(const Point& point) const;
    void Emit(int index);

    std::vector<Item> items_;
    int itemHeight_ = 18;
    int margin_ = 1;
    int textMargin_ = 8;
    std::optional<int> highlight_;
    struct OpenPoint {
        int x = 0;
        int y = 0;
        bool valid = false;
    } openPoint_;
    std::optional<int> minimumWidth_;
    int textAlignment_ = 1;
    bool captureWhileOpen_ = true;
    bool open_ = false;
    std::shared_ptr<ActivationSignal> spare_ = std::make_shared<ActivationSignal>();
};

} // namespace UI
