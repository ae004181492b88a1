#pragma once

#include "ui/controls/Button.h"

#include <boost/signals2/signal.hpp>

#include <memory>

namespace UI {

class DIBits;

// The grip in the editor's corner: draws its icon and, while it holds the mouse (from a press on
// it to the release), reports each mouse point in its own coordinates. UI thread only.
class VeskResizeButton : public Button {
public:
    VeskResizeButton(Frame* frame, Window* parent, const String& name);
    ~VeskResizeButton() override;

    boost::signals2::signal<void(int x, int y)> Dragged;

    void Draw(DrawContext& context) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    // Where the last press landed, in the grip's coordinates: a drag's size change is the point
    // it reports less this one.
    Point GetPressPoint() const { return pressPoint_; }

private:
    std::shared_ptr<DIBits> icon_;
    Point pressPoint_ {};
};

} // namespace UI
