#pragma once

#include "vesk/panels/VeskPopupWindow.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>

namespace UI {

class VeskProperPushButton;

// The help menu under the editor's help button: five entries, each asking for a help resource
// (the root view carries it out) and closing the menu. Popup 1. UI thread only.
class HelpPopup : public VeskPopupWindow {
public:
    static constexpr uint32_t kIndex = 1;

    HelpPopup(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~HelpPopup() override;

    // The resource number: 0 help document, 1 tutorial, 2 tutorials page, 3 sounds page, 4 about.
    boost::signals2::signal<void(uint32_t)> HelpResourceRequested;

    VeskProperPushButton* GetButton(uint32_t resource) const { return resource < 5 ? buttons_[resource] : nullptr; }

private:
    VeskProperPushButton* buttons_[5] = {};
};

} // namespace UI
