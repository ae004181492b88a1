#pragma once

#include "ui/controls/Menu.h"

#include <memory>

namespace UI {

class DIBits;

// The product's menu look: palette-coloured frame, fill and highlight, dotted separators between
// 22-pixel items that touch the edges, and tinted submenu arrows. Layout type "Menu". UI thread only.
class VeskProperMenu : public Menu {
public:
    static constexpr int kItemHeight = 22;

    VeskProperMenu(Frame* frame, Window* parent, const String& name);
    ~VeskProperMenu() override;

    void Draw(DrawContext& context) override;
    void OnPaletteChanged() override;

    const std::shared_ptr<DIBits>& GetArrow(bool selected) const
    {
        return selected ? arrowSelected_ : arrowUnselected_;
    }

private:
    // The shared skin images stay untouched: the tints go on copies.
    std::shared_ptr<DIBits> sourceSelected_;
    std::shared_ptr<DIBits> sourceUnselected_;
    std::shared_ptr<DIBits> arrowSelected_;
    std::shared_ptr<DIBits> arrowUnselected_;
    uint32_t frameColor_ = 0;
    uint32_t selectedColor_ = 0;
    uint32_t unselectedColor_ = 0;
    uint32_t textSelectedColor_ = 0;
    uint32_t textUnselectedColor_ = 0;
};

} // namespace UI
