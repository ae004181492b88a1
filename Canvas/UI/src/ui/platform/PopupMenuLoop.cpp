#include "ui/platform/PopupMenuLoop.h"

#include "platform/window/WindowSystem.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Font.h"
#include "ui/core/InlineEdit.h"
#include "ui/platform/MenuNative.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace UI::Native {

namespace {

using namespace Platform::Window;
using Look = PopupMenuLook;

// One open menu: the top level or a submenu opened from the level before.
struct Level {
    const PopupMenuNative* menu = nullptr;
    Handle window = 0;
    Platform::Window::Rect rect; // screen
    std::vector<int> tops;       // each item's top, client coordinates
    int highlighted = -1;
    std::unique_ptr<DIBSection> surface;

    const std::vector<ShownMenuItem>& Items() const { return menu->GetShownItems(); }
    int ItemHeight(size_t i) const { return Items()[i].separator ? Look::kSeparatorHeight : Look::kItemHeight; }
    int Hit(const Point& screen) const
    {
        if (screen.x < rect.left || screen.x > rect.right || screen.y < rect.top || screen.y > rect.bottom)
            return -2;
        const int y = screen.y - rect.top;
        for (size_t i = 0; i < tops.size(); ++i) {
            if (y >= tops[i] && y < tops[i] + ItemHeight(i))
                return static_cast<int>(i);
        }
        return -1;
    }
};

bool Selectable(const ShownMenuItem& item)
{
    return !item.separator;
}
bool Choosable(const ShownMenuItem& item)
{
    return !item.separator && !item.grayed && item.submenu == nullptr;
}

String TextPart(const String& text)
{
    const checked_value<unsigned> tab = text.IndexOf('\t');
    return MenuLabelText(tab ? text.Left(*tab) : text);
}

String ShortcutPart(const String& text)
{
    const checked_value<unsigned> tab = text.IndexOf('\t');
    return tab ? text.Mid(*tab + 1) : String();
}

class Loop {
public:
    Loop(NativeWindow owner, PopupMenuBandStep* band)
        : system_(WindowSystem::Current()), owner_(owner), font_(CreateInlineEditFont(nullptr)), band_(band)
    {
    }
    ~Loop()
    {
        while (!levels_.empty())
            CloseDeepest();
    }

    uint32_t Run(const PopupMenuNative& menu, const Point& screen)
    {
        if (!Open(menu, screen, std::nullopt))
            return 0;
        if (band_ != nullptr && band_->fromKeyboard)
            Step(0, 1);
        system_.SetCapture(levels_.front().window);
        const Platform::Window::Point cursor = system_.GetCursorPosition();
        start_ = {cursor.x, cursor.y};
        uint32_t chosen = 0;
        bool done = false;
        while (!done) {
            Message message;
            if (!system_.Peek(message, true)) {
                // Nothing can ever come (a headless queue run dry): as good as a dismissal.
                if (!system_.Wait())
                    break;
                continue;
            }
            switch (message.message) {
            case WM_QUIT:
                system_.PostQuit(static_cast<int>(message.wParam)); // for the caller's loop
                done = true;
                break;
            case WM_CANCELMODE:
                done = true;
                break;
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
                done = OnMouse(message, chosen);
                break;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                done = OnKey(static_cast<uint32_t>(message.wParam), chosen);
                break;
            case WM_KEYUP:
            case WM_SYSKEYUP:
            case WM_CHAR:
            case WM_SYSCHAR:
            case WM_MOUSEWHEEL:
                break; // the menu has the keyboard and the mouse while it is open
            default:
                system_.Dispatch(message);
                break;
            }
        }
        if (system_.GetCapture() == levels_.front().window)
            system_.ReleaseCapture();
        return chosen;
    }

private:
    int Width(const PopupMenuNative& menu) const
    {
        int text = 0;
        int shortcut = 0;
        for (const ShownMenuItem& item : menu.GetShownItems()) {
            if (item.separator || !font_)
                continue;
            text = std::max(text, font_->GetStringWidth(TextPart(item.text)));
            const String keys = ShortcutPart(item.text);
            if (!keys.IsEmpty())
                shortcut = std::max(shortcut, font_->GetStringWidth(keys));
        }
        const int width = Look::kTextLeft + text + (shortcut > 0 ? Look::kShortcutGap + shortcut : 0) +
                          Look::kRightMargin;
        return std::max(width, Look::kMinimumWidth);
    }

    // A submenu opens beside its item: right of the parent, or left when the work area ends.
    bool Open(const PopupMenuNative& menu, const Point& at, std::optional<Platform::Window::Rect> beside)
    {
        Level level;
        level.menu = &menu;
        int y = 1;
        for (size_t i = 0; i < menu.GetShownItems().size(); ++i) {
            level.tops.push_back(y);
            y += level.ItemHeight(i);
        }
        const int width = Width(menu);
        const int height = y + 1;
        const Platform::Window::Rect work = system_.GetWorkArea();
        int left = at.x;
        int top = at.y;
        if (beside) {
            if (left + width - 1 > work.right)
                left = beside->left - width + 3;
        } else if (left + width - 1 > work.right) {
            left = at.x - width + 1;
            // Fitting on neither side of the pointer: it ends at the work area's edge, still over it.
            if (left < work.left)
                left = work.right - width + 1;
        }
        if (top + height - 1 > work.bottom) {
            top = beside ? work.bottom - height + 1 : at.y - height + 1;
            if (top < work.top)
                top = work.bottom - height + 1;
        }
        left = std::max(left, work.left);
        top = std::max(top, work.top);
        level.rect = {left, left + width - 1, top, top + height - 1};

        WindowDescription description;
        description.style.popup = true;
        description.style.tool = true;
        description.style.topmost = true;
        description.owner = owner_ != 0 && system_.IsWindow(owner_) ? owner_ : 0;
        description.rect = level.rect;
        level.window = system_.CreateWindow(description, [this](Handle window, uint32_t message, uint64_t, int64_t) {
            if (message == WM_PAINT || message == WM_SHOWWINDOW) {
                for (Level& open : levels_) {
                    if (open.window == window)
                        Paint(open);
                }
            }
            return int64_t {0};
        });
        if (level.window == 0)
            return false;
        levels_.push_back(std::move(level));
        system_.ShowWindow(levels_.back().window, true, false);
        Paint(levels_.back());
        return true;
    }

    void CloseDeepest()
    {
        const Handle window = levels_.back().window;
        levels_.pop_back();
        system_.DestroyWindow(window);
    }

    void CloseAbove(size_t depth)
    {
        while (levels_.size() > depth + 1)
            CloseDeepest();
    }

    void Highlight(size_t depth, int index)
    {
        Level& level = levels_[depth];
        if (level.highlighted == index)
            return;
        level.highlighted = index;
        Paint(level);
    }

    void OpenSubmenu(size_t depth, bool highlightFirst)
    {
        const Level& level = levels_[depth];
        if (level.highlighted < 0)
            return;
        const ShownMenuItem& item = level.Items()[static_cast<size_t>(level.highlighted)];
        if (item.submenu == nullptr || item.grayed)
            return;
        if (levels_.size() > depth + 1 && levels_[depth + 1].menu == item.submenu)
            return;
        CloseAbove(depth);
        const Point at {level.rect.right - 2, level.rect.top + level.tops[static_cast<size_t>(level.highlighted)] - 1};
        if (Open(*item.submenu, at, level.rect) && highlightFirst)
            Step(levels_.size() - 1, 1);
    }

    static bool OpensSubmenu(const Level& level)
    {
        if (level.highlighted < 0)
            return false;
        const ShownMenuItem& item = level.Items()[static_cast<size_t>(level.highlighted)];
        return item.submenu != nullptr && !item.grayed;
    }

    void Step(size_t depth, int direction)
    {
        const Level& level = levels_[depth];
        const int count = static_cast<int>(level.Items().size());
        int index = level.highlighted;
        for (int tries = 0; tries < count; ++tries) {
            index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
            if (Selectable(level.Items()[static_cast<size_t>(index)])) {
                Highlight(depth, index);
                return;
            }
        }
    }

    bool OnKey(uint32_t key, uint32_t& chosen)
    {
        const size_t deepest = levels_.size() - 1;
        Level& level = levels_[deepest];
        switch (key) {
        case VK_DOWN:
        case VK_UP:
            Step(deepest, key == VK_DOWN ? 1 : -1);
            return false;
        case VK_RIGHT:
            if (band_ != nullptr && !OpensSubmenu(level)) {
                band_->step = 1;
                return true;
            }
            OpenSubmenu(deepest, true);
            return false;
        case VK_LEFT:
            if (deepest > 0)
                CloseDeepest();
            else if (band_ != nullptr) {
                band_->step = -1;
                return true;
            }
            return false;
        case VK_ESCAPE:
            if (deepest == 0) {
                if (band_ != nullptr)
                    band_->escaped = true;
                return true;
            }
            CloseDeepest();
            return false;
        case VK_RETURN:
        case VK_SPACE: {
            if (level.highlighted < 0)
                return false;
            const ShownMenuItem& item = level.Items()[static_cast<size_t>(level.highlighted)];
            if (item.submenu != nullptr) {
                OpenSubmenu(deepest, true);
                return false;
            }
            if (!Choosable(item))
                return false;
            chosen = item.id;
            return true;
        }
        default:
            return false;
        }
    }

    bool OnMouse(const Message& message, uint32_t& chosen)
    {
        const Platform::Window::Rect client = system_.GetClientRect(message.window);
        const Point screen {client.left + PointX(message.lParam), client.top + PointY(message.lParam)};
        std::optional<size_t> depth;
        int index = -2;
        for (size_t d = levels_.size(); d-- > 0;) {
            index = levels_[d].Hit(screen);
            if (index != -2) {
                depth = d;
                break;
            }
        }
        switch (message.message) {
        case WM_MOUSEMOVE:
            if (screen != start_)
                moved_ = true;
            if (depth) {
                const bool onItem = index >= 0 && Selectable(levels_[*depth].Items()[static_cast<size_t>(index)]);
                Highlight(*depth, onItem ? index : -1);
                if (onItem && levels_[*depth].Items()[static_cast<size_t>(index)].submenu != nullptr)
                    OpenSubmenu(*depth, false);
                else
                    CloseAbove(*depth);
            }
            return false;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            if (!depth)
                return true; // a press outside the menu dismisses it
            pressedInside_ = true;
            return false;
        default: // a release
            if (!depth || index < 0 || !(moved_ || pressedInside_))
                return false;
            const ShownMenuItem& item = levels_[*depth].Items()[static_cast<size_t>(index)];
            if (!Choosable(item))
                return false;
            chosen = item.id;
            return true;
        }
    }

    void Paint(Level& level)
    {
        const int width = level.rect.Width();
        const int height = level.rect.Height();
        if (!level.surface)
            level.surface = std::make_unique<DIBSection>(width, height);
        uint32_t* pixels = level.surface->Pixels();
        if (pixels == nullptr)
            return;
        const int stride = level.surface->Stride();
        const auto fill = [&](int left, int right, int top, int bottom, uint32_t color) {
            for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y)
                for (int x = std::max(left, 0); x <= std::min(right, width - 1); ++x)
                    pixels[static_cast<size_t>(y) * stride + x] = color;
        };
        fill(0, width - 1, 0, height - 1, Look::kBorder);
        fill(1, width - 2, 1, height - 2, Look::kBackground);
        const UI::Rect inner {1, width - 2, 1, height - 2};
        for (size_t i = 0; i < level.tops.size(); ++i) {
            const ShownMenuItem& item = level.Items()[i];
            const int top = level.tops[i];
            if (item.separator) {
                fill(4, width - 5, top + Look::kSeparatorHeight / 2, top + Look::kSeparatorHeight / 2,
                     Look::kSeparator);
                continue;
            }
            const bool lit = static_cast<int>(i) == level.highlighted;
            if (lit)
                fill(1, width - 2, top, top + Look::kItemHeight - 1, Look::kHighlight);
            const uint32_t color = item.grayed ? Look::kGrayedText : lit ? Look::kHighlightedText : Look::kText;
            if (item.checked) {
                // A tick: two strokes.
                for (int k = 0; k < 3; ++k)
                    fill(7 + k, 7 + k, top + 9 + k, top + 10 + k, color);
                for (int k = 0; k < 5; ++k)
                    fill(10 + k, 10 + k, top + 11 - k, top + 12 - k, color);
            }
            if (item.submenu != nullptr) {
                for (int k = 0; k < 4; ++k)
                    fill(width - 14 + k, width - 14 + k, top + 6 + k, top + 13 - k, color);
            }
            if (font_) {
                const int y = top + (Look::kItemHeight - font_->GetLineHeight()) / 2;
                font_->DrawText({Look::kTextLeft, y}, TextPart(item.text), color, 255, inner, *level.surface, 0, 0,
                                UI::Rect());
                const String keys = ShortcutPart(item.text);
                if (!keys.IsEmpty()) {
                    const int x = width - Look::kRightMargin - font_->GetStringWidth(keys);
                    font_->DrawText({x, y}, keys, color, 255, inner, *level.surface, 0, 0, UI::Rect());
                }
            }
        }
        const Surface view {pixels, width, height, stride};
        system_.Present(level.window, view, {Platform::Window::Rect {0, width - 1, 0, height - 1}}, {0, 0});
    }

    WindowSystem& system_;
    NativeWindow owner_;
    std::unique_ptr<Font> font_;
    std::vector<Level> levels_;
    Point start_;
    bool moved_ = false;
    bool pressedInside_ = false;
    PopupMenuBandStep* band_;
};

} // namespace

uint32_t RunPopupMenuLoop(const PopupMenuNative& menu, NativeWindow owner, const Point& screen, PopupMenuBandStep* band)
{
    Loop loop(owner, band);
    return loop.Run(menu, screen);
}

String MenuLabelText(const String& label)
{
    const std::string text = label.IsNull() ? std::string() : std::string(label.CStr());
    if (text.find('&') == std::string::npos)
        return label;
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&')
            continue;
        shown += text[i];
        if (text[i] == '&')
            ++i; // the second of "&&"
    }
    return String(shown.c_str());
}

} // namespace UI::Native
