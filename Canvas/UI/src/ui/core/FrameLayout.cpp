/*
 * Loads and saves the frame's own layout under layoutName_, with no window passed along.
 */
#include "ui/core/Frame.h"
#include "ui/core/Layout.h"

namespace UI {

bool Frame::LoadLayout()
{
    return Layout::LoadNamed(layoutName_, this, nullptr);
}

bool Frame::SaveLayout()
{
    return Layout::SaveNamed(layoutName_, this, nullptr, false);
}

} // namespace UI
