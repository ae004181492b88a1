#pragma once

#include "vesk/panels/VeskPopupWindow.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace UI {

class MultiText;
class VeskProperCheckBox;

// The notice about the real-time time stretch: how many engine instances serve which octave
// range, the quality mode, and how many voices the loaded samples that use it can still play.
// Shown when the user switches a pool to the real-time stretch, unless the user asked not to be
// told again. Popup 26. UI thread only.
class VennicRTPopup : public VeskPopupWindow {
public:
    static constexpr uint32_t kIndex = 26;
    static constexpr const char* kDontShowSetting = "VennicRTDontShow";

    VennicRTPopup(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~VennicRTPopup() override;

    // False when the user asked not to be told or there is no root view to show it in.
    bool ShowIfAllowed();
    void ResetDontShow();
    // The three status lines from the current options and pools.
    void Refresh() override;
    void OnDontShowToggled();

    MultiText* GetOptionsStatusText() const { return optionsStatus_; }
    MultiText* GetLoadedStatusText() const { return loadedStatus_; }
    MultiText* GetQualityText() const { return quality_; }
    VeskProperCheckBox* GetDontShowCheckBox() const { return dontShow_; }

private:
    bool ReadDontShow() const;

    MultiText* optionsStatus_ = nullptr;
    MultiText* loadedStatus_ = nullptr;
    MultiText* quality_ = nullptr;
    VeskProperCheckBox* dontShow_ = nullptr;
    boost::signals2::scoped_connection stretchSettingsConnection_;
    boost::signals2::scoped_connection qualityConnection_;
};

} // namespace UI
