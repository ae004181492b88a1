#include "ui/core/Design.h"

#include "ui/core/Frame.h"

namespace UI {

Rect Design::GetCaptureRect() const
{
    // No selection until the design tools exist.
    const Rect rect = frame_->GetFrameRect();
    return {0, rect.Width() - 1, 0, rect.Height() - 1};
}

} // namespace UI
