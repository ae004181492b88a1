#pragma once

#include "kvbase/util/params/BoolParamMemory.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace UI {

class Text;

// A one-row legend: items of a label followed by a small colour bar, left to right. Each item
// has a switch saying whether what it stands for is shown: a shown bar is filled and framed in
// black, a hidden one only framed in white. A click reports the item's index; the owner decides
// what it does (the legend never changes a switch itself). UI thread only.
class Legend : public Window {
public:
    struct Item {
        std::shared_ptr<Controller::BoolParamMemory> parameter;
        std::vector<uint32_t> colors; // one, or two for a bar split in halves
        Text* label = nullptr;        // a child of the legend
        Rect bar;                     // empty until laid out
        float fillFraction = 0;
        bool useFillFraction = false; // only that fraction of the bar, from the left, is filled
    };

    static constexpr int kMargin = 14;
    static constexpr int kItemSpacing = 12;
    static constexpr int kHitSlack = 7;
    static constexpr uint32_t kDefaultTextColor = 0xffaaaaaau;

    Legend(Frame* frame, Window* parent, const String& name);
    ~Legend() override;

    boost::signals2::signal<void(int)> ItemClicked;

    int barWidth = 15;
    int barHeight = 4;
    int gap = 8; // between a label and its bar
    bool rightAligned = true;
    uint32_t backgroundColor = 0;

    void AddItem(uint32_t color, const String& label, uint32_t textColor, bool useTextColor);
    // Lays the items out and sets the legend's height.
    void Relayout();

    size_t GetItemCount() const { return items_.size(); }
    Item& GetItem(size_t index) { return items_.at(index); }
    const Item& GetItem(size_t index) const { return items_.at(index); }
    // The switch of the item of that index; every change redraws the legend.
    const std::shared_ptr<Controller::BoolParamMemory>& GetParameter(size_t index) const
    {
        return parameters_.at(index);
    }
    int GetContentWidth() const { return contentWidth_; }

    void Draw(DrawContext& context) override;
    bool OnMouseDown(const MouseEvent&) override;

private:
    int DefaultFontHeight() const;

    std::vector<std::shared_ptr<Controller::BoolParamMemory>> parameters_;
    // The switches are shared with the owner and may outlive the legend.
    std::vector<boost::signals2::scoped_connection> redraws_;
    std::vector<Item> items_;
    int contentWidth_ = 0;
};

} // namespace UI
