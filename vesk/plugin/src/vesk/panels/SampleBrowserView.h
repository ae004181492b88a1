#pragma once

#include "vesk/panels/VeskPopupWindow.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <optional>

namespace UI {

class Bitmap;
class OnOffButton;
class SampleBrowser;
class VeskProperTab;
class VeskProperTabGroup;
class WindowStack;

// The samples and oscillator pages under two tabs, with one preview switch for both. UI thread
// only.
class SampleBrowserView : public Window {
public:
    SampleBrowserView(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~SampleBrowserView() override;

    boost::signals2::signal<void()> SampleLoaded;

    void SetPool(uint32_t pool, bool fixed);
    void SelectTab(unsigned index);
    void ShiftTabs(int dx);
    void OnBoundsChanged() override;

    SampleBrowser* GetSampleBrowser() const { return samples_; }
    SampleBrowser* GetOscBrowser() const { return oscillators_; }
    OnOffButton* GetPreviewButton() const { return preview_; }
    VeskProperTab* GetTab(unsigned index) const { return tabs_[index]; }
    VeskProperTabGroup* GetTabGroup() const { return tabGroup_; }
    WindowStack* GetStack() const { return stack_; }

private:
    std::array<VeskProperTab*, 2> tabs_ {};
    VeskProperTabGroup* tabGroup_;
    std::array<int, 2> tabLefts_ {};
    WindowStack* stack_;
    SampleBrowser* samples_;
    SampleBrowser* oscillators_;
    OnOffButton* preview_;
    std::optional<Size> firstOwn_;
    Size firstStack_ {};
};

// A sample browser view as a popup beside a pool; it closes once a file is loaded from it.
// Mode 1 is the full form with its backgrounds above and below, any other the compact form.
class SampleBrowserDialog : public VeskPopupWindow {
public:
    SampleBrowserDialog(Frame* frame, Window* parent, const String& name, VeskController* controller, int mode,
                        uint32_t index);
    ~SampleBrowserDialog() override;

    void SetPlacement(bool above);
    SampleBrowserView* GetView() const { return view_; }
    bool IsCompact() const { return compact_; }

private:
    SampleBrowserView* view_;
    Bitmap* above_ = nullptr;
    Bitmap* under_ = nullptr;
    bool placedAbove_ = false;
    bool compact_;
};

} // namespace UI
