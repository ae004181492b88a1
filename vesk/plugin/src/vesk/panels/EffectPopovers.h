#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <cstdint>

namespace UI {

class PopupManager;
class VeskProperOnOffButton;

// The four buttons of a panel that open the effects' settings popups (distortion, chorus, delay,
// reverb at the first index and the three after it): on opens the popup beside its button and
// closes the others, off closes it, and a popup hidden by any means turns its button off.
// UI thread only.
class EffectPopovers {
public:
    // The popup's top-left lies this far up and left of its button, by effect.
    using Offsets = std::array<Point, 4>;

    EffectPopovers(PopupManager* popups, uint32_t firstIndex, const Offsets& offsets);

    // Creates the effect's button ("<effect> Popover") in the parent.
    VeskProperOnOffButton* Add(Frame* frame, Window* parent, size_t effect, const char* effectName);
    VeskProperOnOffButton* Get(size_t effect) const { return buttons_.at(effect); }

    void OnToggled(uint32_t index);
    void Position(uint32_t index);
    // The open popups moved after their buttons.
    void PositionOpen();
    void OnPopupVisibilityChanged(int index, bool shown);
    void CloseIfOpen(size_t effect);
    void CloseAll();

private:
    PopupManager* popups_;
    uint32_t first_;
    Offsets offsets_;
    std::array<VeskProperOnOffButton*, 4> buttons_ {};
    boost::signals2::scoped_connection visibility_;
    std::array<boost::signals2::scoped_connection, 4> toggled_;
};

} // namespace UI
