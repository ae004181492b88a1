#pragma once

#include "ui/controls/Bitmap.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <memory>

namespace UI {

class DIBits;
class StretchableBits;

// An image the user grabs and drags: it reports press, move and release with the point in its
// own coordinates and the modifier flags, and leaves the moving to its owner. UI thread only.
class DraggableBitmap : public Bitmap {
public:
    static constexpr unsigned kIdleCursor = 17;
    static constexpr unsigned kDragCursor = 18;

    DraggableBitmap(Frame* frame, Window* parent, const String& name, std::shared_ptr<DIBits> image);
    ~DraggableBitmap() override;

    boost::signals2::signal<void(const Point&, unsigned)> Pressed;
    boost::signals2::signal<void(const Point&, unsigned)> Moved;
    boost::signals2::signal<void(const Point&, unsigned)> Released;

    void Draw(DrawContext& context) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;

    bool IsDragging() const { return dragging_; }

private:
    bool dragging_ = false;
};

// The fixed edge and gap pieces between the editor's drawers: a left image, a one-column slice
// repeated across the middle and a right image, by kind. UI thread only.
class VeskDrawerGap : public Window {
public:
    VeskDrawerGap(Frame* frame, Window* parent, const String& name, int kind);
    ~VeskDrawerGap() override;

    void Draw(DrawContext& context) override;

    int GetKind() const { return kind_; }

private:
    int kind_;
    std::shared_ptr<DIBits> left_;
    std::shared_ptr<DIBits> slice_;
    std::shared_ptr<DIBits> right_;
};

// The drawer edges that stretch with the drawer: one nine-slice image with fixed margins, by kind.
// UI thread only.
class VeskStretchableDrawerGap : public Window {
public:
    VeskStretchableDrawerGap(Frame* frame, Window* parent, const String& name, int kind);
    ~VeskStretchableDrawerGap() override;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

    int GetKind() const { return kind_; }

private:
    int kind_;
    std::unique_ptr<StretchableBits> bits_;
};

} // namespace UI
