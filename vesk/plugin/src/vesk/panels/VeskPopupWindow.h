#pragma once

#include "ui/composite/PopupWindow.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <vector>

namespace Util {
class ConfigFile;
}

namespace UI {

class PixmapButton;
class PopupManagerBase;
class StretchableBitmap;
class VeskController;

// The base of every product popup: a skinned background chosen by its style, a close button,
// a fixed slot in the editor's popup manager and a keyboard tab order. Built hidden; shown and
// hidden only through the popup manager, which calls the three hooks. Every left press on it is
// its own; a right press outside its hit region passes on. UI thread only.
class VeskPopupWindow : public PopupWindow {
public:
    enum BackgroundStyle : int {
        Generic = 0,
        GenericTopLeft = 1,
        GenericTopRight = 2,
        KeyMap = 3,
        SavePatch = 4,
        AboutPopover = 5,
        Macro = 6,
        MacroMixer = 7,
        ModInputDropDown = 8,
        Effect = 9,
        None = 10,
        SampleBrowser = 11,
        InfoPopover = 12,
        VennicRTPopover = 13,
        MissingSamples = 14,
        Options = 15,
        FirstRun = 16,
    };

    static constexpr const char* kCloseButtonName = "VeskPopupWindow Close Button";

    // The content window, when given, is re-parented into the popup and framed by it.
    VeskPopupWindow(Frame* frame, Window* parent, const String& name, VeskController* controller, uint32_t index,
                    int style, Window* content = nullptr);
    ~VeskPopupWindow() override;

    boost::signals2::signal<void(const Point&)> MouseDownSignal;

    virtual void OnPopupShown() {}
    virtual void OnPopupHidden() {}
    virtual void OnCloseRequested() {}

    // The tab order's windows by ascending key, then the close button.
    void GetTabOrder(std::vector<Window*>& list) const;
    std::map<int, Window*>& TabOrder() { return tabOrder_; }
    void OnCloseButtonClicked();

    uint32_t GetPopupIndex() const { return index_; }
    int GetBackgroundStyle() const { return style_; }
    VeskController* GetController() const { return controller_; }
    StretchableBitmap* GetBackground() const { return background_; }
    PixmapButton* GetCloseButton() const { return closeButton_; }
    Window* GetContent() const { return content_; }
    // Through the controller's root view; null while there is none.
    PopupManagerBase* GetPopupManager() const;
    // The editor's settings store, through the controller; null without one.
    Util::ConfigFile* GetSettings() const;

    void OnBoundsChanged() override;
    bool OnMouseDown(const MouseEvent&) override;

private:
    void BuildChrome();

    VeskController* controller_;
    StretchableBitmap* background_ = nullptr;
    PixmapButton* closeButton_ = nullptr;
    std::map<int, Window*> tabOrder_;
    uint32_t index_;
    int style_;
    Window* content_;
    bool registered_ = false;
};

} // namespace UI
