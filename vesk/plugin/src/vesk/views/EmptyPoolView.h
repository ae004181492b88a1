#pragma once

#include "ui/core/Window.h"

#include <cstdint>
#include <memory>

namespace UI {

class SampleBrowserDialog;
class SampleBrowserView;
class StretchableBits;
class VeskController;
class VeskLabel;
class VeskProperOnOffButton;
class VeskProperPushButton;

// What a pool view shows while its pool holds no sample: a plate with a sample browser that loads
// into this pool, or in all-pools mode a compact load area whose button toggles the pool's
// sample-browser popup. A double-click outside the browser opens the load dialog. UI thread only.
class EmptyPoolView : public Window {
public:
    static constexpr int kBrowserMarginWidth = 290;
    static constexpr int kBrowserMarginHeight = 71;
    static constexpr int kBrowserX = 253;
    static constexpr int kBrowserY = 34;
    static constexpr uint32_t kFirstPopup = 21;

    EmptyPoolView(Frame* frame, Window* parent, const String& name, VeskController* controller, uint32_t pool);
    ~EmptyPoolView() override;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    bool OnDoubleClick(const MouseEvent&) override;

    void SetAllPoolsMode(bool on);
    bool IsAllPoolsMode() const { return allPools_; }

    SampleBrowserView* GetBrowserView() const { return browser_; }
    Window* GetLoadArea() const { return loadArea_; }
    VeskProperOnOffButton* GetSelectButton() const { return selectButton_; }
    VeskProperPushButton* GetFileSystemButton() const { return fileButton_; }
    SampleBrowserDialog* GetDialog() const { return dialog_; }
    const StretchableBits& GetBackground() const { return *background_; }
    const StretchableBits& GetAllPoolsBackground() const { return allBackground_ ? *allBackground_ : *background_; }

private:
    uint32_t PopupIndex() const { return kFirstPopup + pool_; }
    void TogglePopup();
    void ClosePopup();
    void PlacePopup();
    Window* RootWindow() const;

    std::unique_ptr<StretchableBits> background_;
    std::unique_ptr<StretchableBits> allBackground_;
    VeskController* controller_;
    uint32_t pool_;
    bool allPools_ = false;
    SampleBrowserView* browser_;
    Window* loadArea_;
    VeskProperOnOffButton* selectButton_;
    VeskProperPushButton* fileButton_;
    VeskLabel* label_;
    SampleBrowserDialog* dialog_;
};

} // namespace UI
