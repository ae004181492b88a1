#pragma once

#include "vesk/panels/VeskPopupWindow.h"

class Plugin;

namespace UI {

class MultiText;

// The about box: the product's version and build, and the platform it runs on, centred over
// the about background. Popup 27. UI thread only.
class AboutPopup : public VeskPopupWindow {
public:
    static constexpr uint32_t kIndex = 27;

    AboutPopup(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~AboutPopup() override;

    void SetVersionText();
    // In a plug-in host the plug-in's two-line version text, else the program's own lines.
    static String MakeVersionText(Plugin* plugin);
    MultiText* GetVersionMultiText() const { return versionText_; }

private:
    MultiText* versionText_;
};

} // namespace UI
