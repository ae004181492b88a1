#include "ui/controls/Menu.h"

#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"

#include <algorithm>
#include <cstdlib>

namespace UI {

Menu::Menu(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    SetLayoutMode(kLayoutHidden);
    Hide();
}

Menu::~Menu()
{
    // The labels leave while this is still a menu.
    items_.clear();
}

void Menu::OnBoundsChanged()
{
    Layout();
}

std::shared_ptr<Menu::ActivationSignal> Menu::AddTextItem(const String& label, Menu* submenu)
{
    if (open_)
        return spare_;
    const String name = String("Text Item %1").ArgUInt(static_cast<unsigned>(items_.size()));
    auto text = std::make_shared<Text>(GetFrame(), this, name, label, std::nullopt, kLayoutHidden, std::nullopt,
                                       std::nullopt, std::nullopt, true);
    return AddItem(std::move(text), submenu);
}

std::shared_ptr<Menu::ActivationSignal> Menu::AddItem(std::shared_ptr<Text> text, Menu* submenu)
{
    if (open_)
        return spare_;
    if (text) {
        // The item holds it; the window tree must not delete it too.
        text->SetDeleteWithParent(false);
        if (text->GetParent() != this)
            text->SetParent(this, nullptr);
    }
    if (submenu != nullptr)
        submenu->SetCaptureWhileOpen(false);
    Item item;
    item.text = std::move(text);
    item.submenu = submenu;
    item.activated = std::make_shared<ActivationSignal>();
    items_.push_back(item);
    UpdateSize();
    return item.activated;
}

void Menu::Clear()
{
    open_ = false;
    highlight_.reset();
    items_.clear();
    UpdateSize();
}

void Menu::Open()
{
    if (items_.empty())
        return;
    Show();
    BringToFront(nullptr);
    if (captureWhileOpen_)
        GetFrame()->SetCaptureWindow(this);
    open_ = true;
}

void Menu::Close()
{
    if (captureWhileOpen_)
        GetFrame()->ReleaseCapture();
    if (Menu* submenu = OpenSubmenu())
        submenu->Close();
    highlight_.reset();
    Hide();
    Closed();
}

void Menu::SetHighlight(int index, bool valid)
{
    const int count = static_cast<int>(items_.size());
    if (valid && (index < 0 || index >= count))
        return;
    if (highlight_) {
        if (*highlight_ < 0 || *highlight_ >= count)
            return;
        if (Menu* submenu = items_[static_cast<size_t>(*highlight_)].submenu)
            submenu->Close();
    }
    highlight_ = valid ? std::optional<int>(index) : std::nullopt;
    if (highlight_) {
        if (Menu* submenu = items_[static_cast<size_t>(*highlight_)].submenu)
            submenu->Open();
    }
    Invalidate();
}

void Menu::SetOpenPoint(int x, int y, bool valid)
{
    openPoint_ = {x, y, valid};
}

void Menu::UpdateSize()
{
    int width = 0;
    for (const Item& item : items_)
        width = std::max(width, (item.text ? item.text->Width() : 0) + 2 * textMargin_);
    if (minimumWidth_)
        width = std::max(width, *minimumWidth_);
    const int count = static_cast<int>(items_.size());
    const int height = count == 0 ? 1 : count * (itemHeight_ + 2 * margin_) + 1;
    if (width == Width() && height == Height()) {
        Layout();
        return;
    }
    Resize({width, height});
}

void Menu::Layout()
{
    const int width = Width();
    const int h = itemHeight_;
    const int m = margin_;
    const Rect frameRect = GetFrameRect();
    int fontHeight = 0;
    if (Canvas* canvas = GetCanvas())
        if (const std::shared_ptr<Font> font = canvas->GetFont(0u, false))
            fontHeight = font->GetLineHeight();
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        const int row = static_cast<int>(i) * (h + 2 * m);
        const int top = m + row;
        item.horizontal = {m, width - m - 1};
        item.vertical = {top, top + h - 1};
        if (item.submenu != nullptr) {
            // Beside its item at the right edge, in frame coordinates.
            const Rect sub = item.submenu->GetFrameRect();
            item.submenu->SetAbsoluteBounds(frameRect.left + width - m + 1, frameRect.top + top, sub.Width(),
                                            sub.Height());
        }
        if (!item.text)
            continue;
        const int textWidth = item.text->Width();
        const int y = m + (h - fontHeight) / 2 + row;
        int x = m + textMargin_;
        if (textAlignment_ == 1)
            x = (width - textWidth) / 2;
        else if (textAlignment_ == 2)
            x = width - textWidth - textMargin_ - m;
        item.text->SetPosition(x, y);
    }
}

std::optional<int> Menu::HitTest(const Point& point) const
{
    if (items_.empty() || point.x < 0 || point.x > Width() - 1 || point.y < 0 || point.y > Height() - 1)
        return std::nullopt;
    const int row = point.y / (itemHeight_ + 2 * margin_);
    if (row >= static_cast<int>(items_.size()))
        return std::nullopt;
    return row;
}

Menu* Menu::OpenSubmenu() const
{
    if (!highlight_ || *highlight_ < 0 || *highlight_ >= static_cast<int>(items_.size()))
        return nullptr;
    return items_[static_cast<size_t>(*highlight_)].submenu;
}

Point Menu::ToSubmenu(const Point& point, const Menu& submenu) const
{
    const Rect own = GetFrameRect();
    const Rect sub = submenu.GetFrameRect();
    return {point.x + own.left - sub.left, point.y + own.top - sub.top};
}

bool Menu::Inside(const Point& point) const
{
    return point.x >= 0 && point.y >= 0 && point.x <= Width() - 1 && point.y <= Height() - 1;
}

void Menu::Emit(int index)
{
    // Alive until the emission ends, whatever a handler does to the items.
    const std::shared_ptr<ActivationSignal> signal = items_[static_cast<size_t>(index)].activated;
    (*signal)();
}

bool Menu::OnMouseMove(const MouseEvent& event)
{
    if (Menu* submenu = OpenSubmenu())
        if (submenu->OnMouseMove(event.At(ToSubmenu(event.position, *submenu))))
            return true;
    if (!Inside(event.position))
        return false;
    const std::optional<int> hit = HitTest(event.position);
    SetHighlight(hit.value_or(0), hit.has_value());
    return captureWhileOpen_ || highlight_.has_value();
}

bool Menu::OnMouseDown(const MouseEvent& event)
{
    if (Menu* submenu = OpenSubmenu())
        if (submenu->OnMouseDown(event.At(ToSubmenu(event.position, *submenu))))
            return true;
    if (Inside(event.position))
        if (const std::optional<int> hit = HitTest(event.position))
            Emit(*hit);
    Close();
    return captureWhileOpen_;
}

bool Menu::OnRightMouseDown(const MouseEvent& event)
{
    if (Menu* submenu = OpenSubmenu())
        if (submenu->OnRightMouseDown(event.At(ToSubmenu(event.position, *submenu))))
            return true;
    if (Inside(event.position)) {
        if (const std::optional<int> hit = HitTest(event.position)) {
            // Closed first: the handler may open another menu at once.
            const std::shared_ptr<ActivationSignal> signal = items_[static_cast<size_t>(*hit)].activated;
            Close();
            (*signal)();
            return true;
        }
    }
    Close();
    return captureWhileOpen_;
}

bool Menu::OnRightMouseUp(const MouseEvent& event)
{
    // The release of the press that opened the menu chooses nothing.
    const auto near = [&event](int x, int y) {
        return std::abs(event.position.x - x) < 5 && std::abs(event.position.y - y) < 5;
    };
    if ((openPoint_.valid && near(openPoint_.x, openPoint_.y)) || near(0, 0))
        return true;
    if (Menu* submenu = OpenSubmenu())
        if (submenu->OnRightMouseUp(event.At(ToSubmenu(event.position, *submenu))))
            return true;
    if (Inside(event.position))
        if (const std::optional<int> hit = HitTest(event.position))
            Emit(*hit);
    Close();
    return true;
}

} // namespace UI
