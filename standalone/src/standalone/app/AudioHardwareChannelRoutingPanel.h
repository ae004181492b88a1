#pragma once

#include "ui/core/Window.h"
#include "ui/platform/DialogShell.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace UI {

class StretchableBitmap;
class VeskProperComboBox;
class VeskProperPushButton;

// The "Channel Routing" dialog's page: which output channel of the device carries the left and
// which the right program channel. It knows no device: the audio hardware page hands it the
// channel names and two routings before showing it and reads the choice back. UI thread only.
class AudioHardwareChannelRoutingPanel : public Window, public DialogWindow {
public:
    static constexpr int kWidth = 344;
    static constexpr int kHeight = 144;

    explicit AudioHardwareChannelRoutingPanel(Frame* frame);
    ~AudioHardwareChannelRoutingPanel() override;

    // Only with two entries in both routings: fills both lists with the names and selects the
    // current routing.
    void SetRouting(const std::vector<uint32_t>& current, const std::vector<uint32_t>& defaults,
                    const std::vector<String>& names);
    // The selected channel of each list, left first.
    std::vector<uint32_t> GetRouting() const;
    // 344 x 144 once laid out; -1, -1 before.
    std::pair<int, int> GetDialogSize() const { return dialogSize_; }
    void OnResetClicked();
    void OnBoundsChanged() override;

    VeskProperComboBox* GetChannelList(size_t index) const { return lists_[index]; }
    VeskProperPushButton* GetResetButton() const { return reset_; }
    VeskProperPushButton* GetOkButton() const { return ok_; }
    VeskProperPushButton* GetCancelButton() const { return cancel_; }

private:
    std::vector<uint32_t> current_;
    std::vector<uint32_t> defaults_;
    StretchableBitmap* background_ = nullptr;
    VeskProperPushButton* reset_ = nullptr;
    VeskProperPushButton* ok_ = nullptr;
    VeskProperPushButton* cancel_ = nullptr;
    std::array<VeskProperComboBox*, 2> lists_ {};
    std::pair<int, int> dialogSize_ {-1, -1};
};

} // namespace UI
