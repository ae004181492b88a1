#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <memory>

namespace UI {

class DIBits;
class EditorSelectionMouseHandlerDelegate;

// The ring the mouse handler moves under the pointer while the brush or eraser is active:
// a soft white circle of the pool's brush diameter, cut to the channel lane under its centre,
// with a minus mark in eraser mode. The anti-aliased image is drawn once per diameter and
// only blitted afterwards; the handler owns position, visibility and opacity. UI thread only.
class EditorSelectionBrushCursor : public Window {
public:
    EditorSelectionBrushCursor(Frame* frame, Window* parent, const String& name,
                               EditorSelectionMouseHandlerDelegate* delegate);
    ~EditorSelectionBrushCursor() override;

    void Draw(DrawContext& context) override;
    // Drops the image and resizes about the current centre.
    void Refresh() override;

    // Both sides: round(ceil(D / 2) x 2) + 4 for the delegate's diameter D.
    Size ComputeSize() const;
    void SetEraserMode(bool eraser);
    bool IsEraserMode() const { return eraser_; }
    // The image the last draw blitted (null before the first).
    const std::shared_ptr<DIBits>& GetImage() const { return image_; }

private:
    void RebuildImage();

    EditorSelectionMouseHandlerDelegate* delegate_;
    bool eraser_ = false;
    std::shared_ptr<DIBits> image_;
    float imageDiameter_ = 0.0f;
    bool imageDiameterValid_ = false;
    boost::signals2::scoped_connection brushSizeChanged_;
};

} // namespace UI
