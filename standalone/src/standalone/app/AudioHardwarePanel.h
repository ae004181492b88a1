/*
 * Declares a window that edits one set of audio settings, current_, and keeps two more copies of
 * it, remembered_ and atOpening_, to go back to. Control handlers and start-up share the same
 * apply calls, which carry two flags down: whether to reset the routing and whether this is the
 * start of the program. The panel closes nothing itself: it fires Accepted or Cancelled, and the
 * owner of the dialog shell acts on them. The device pool, the engine and the settings store are
 * handed in and have to stay usable until the destructor is done.
 */
#pragma once

#include "standalone/app/AudioDeviceSettings.h"
#include "ui/core/Window.h"
#include "ui/platform/DialogShell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Controller {
class BoolParamMemory;
class FloatParamMemory;
} // namespace Controller

namespace Util {
class ConfigFile;
}

namespace Velmar {
class DevicePoolUI;
class EngineUI;
namespace DriverBridge {
class Device;
}
} // namespace Velmar

namespace UI {

class AudioHardwareChannelRoutingPanel;
class StretchableBitmap;
class VeskKnob;
class VeskProperCheckBox;
class VeskProperComboBox;
class VeskProperPushButton;

// The standalone's "Audio Hardware Setup" page: driver type, device, buffers, JACK's reconnect,
// the output routing and a test tone; each change re-opens the device at once. It reads the
// device settings when built and writes them when destroyed. UI thread only.
class AudioHardwarePanel : public Window, public DialogWindow {
public:
    // The size is in whole pixels, while the main window builds its dialog from inclusive edges:
    // 344 by 355 becomes 0 to 343 across and 0 to 354 down.
    static constexpr int kWidth = 344;
    static constexpr int kHeight = 355;
    static constexpr uint32_t kDefaultFrames = 128;
    static constexpr uint32_t kDefaultBuffers = 8;
    static constexpr uint32_t kFirstToneKind = 3;

    // An entry pairs the text shown with the number it stands for, so a position in the list need
    // not equal the driver type. real stays false unless the code that fills the entry sets it.
    struct DriverTypeEntry {
        String label;
        uint32_t driverType = 0;
        bool real = false;
    };
    struct DeviceEntry {
        String label;
        uint32_t deviceIndex = 0;
        bool real = false;
    };
    struct BufferSizeEntry {
        String label;
        uint32_t frames = 0;
    };

    // Settings null: the application's.
    AudioHardwarePanel(Frame* frame, Window* parent, Velmar::DevicePoolUI* pool, Velmar::EngineUI* engine,
                       std::shared_ptr<Util::ConfigFile> settings = nullptr);
    // Has to be defined where FloatParamMemory and BoolParamMemory are complete types: the
    // unique_ptr members delete them, and this header only forward-declares both.
    ~AudioHardwarePanel() override;

    Size GetPreferredSize() const { return {kWidth, kHeight}; }
    void OnBoundsChanged() override;

    // Also what a cancel returns to until the dialog first opens.
    void RememberSettings() { remembered_ = atOpening_ = current_; }
    // Passes false for resetRouting, so opening the device this way does not ask for the output
    // routing to be reset.
    void OpenSelectedDevice(bool atStartUp) { ApplySelection(false, atStartUp); }
    void ApplySelection(bool resetRouting, bool atStartUp);
    // The device is given by its name here and not by the index a DeviceEntry carries.
    void ApplySettings(const DriverTypeEntry& entry, const String& deviceName, uint32_t frames, uint32_t buffers,
                       bool resetRouting, bool atStartUp);
    void OpenDevice(const AudioDeviceSettings& settings, bool atStartUp);
    void LoadSettings();
    void SaveSettings();
    void BuildLists();
    void UpdateControls();
    void FillDeviceList();
    void UpdateVisibility();
    void UpdateTestToneControls();
    void ApplyTestTone();

    // Handlers.
    void OnDriverTypeChanged();
    void OnDeviceChanged();
    void OnBufferChanged();
    void OnConfigureClicked();
    void OnChannelRoutingClicked();
    void OnTestToneEnableClicked();
    void OnResetClicked();
    // Only fires the signal. The main window answers it by accepting the dialog shell; nothing is
    // written to the settings store at this point.
    void OnOKClicked() { Accepted(); }
    void OnCancelClicked();
    // The window manager's close and Escape: back to the configuration of the last opening.
    using Window::OnShow;
    // Declaring OnShow in this class hides the base's overloads of that name, which is why the
    // using declaration above brings them back.
    void OnShow(Native::NativeWindow owner) override;
    void OnCancel() override;

    // Refers to the live member, so a caller that needs the values from before a change has to
    // copy them first.
    const AudioDeviceSettings& GetCurrentSettings() const { return current_; }
    const AudioDeviceSettings& GetRememberedSettings() const { return remembered_; }
    const std::vector<DriverTypeEntry>& GetDriverTypes() const { return driverTypes_; }
    const std::vector<std::vector<DeviceEntry>>& GetDeviceLists() const { return deviceLists_; }
    VeskProperComboBox* GetDriverTypeList() const { return driverType_; }
    VeskProperComboBox* GetDeviceList() const { return device_; }
    VeskProperComboBox* GetBufferSizeList() const { return bufferSize_; }
    VeskProperComboBox* GetBufferCountList() const { return bufferCount_; }
    VeskProperComboBox* GetToneKindList() const { return toneKind_; }
    VeskProperPushButton* GetConfigureButton() const { return configure_; }
    VeskProperPushButton* GetRoutingButton() const { return routing_; }
    VeskProperPushButton* GetOkButton() const { return ok_; }
    VeskProperPushButton* GetCancelButton() const { return cancel_; }
    VeskProperCheckBox* GetToneCheckBox() const { return toneOn_; }
    VeskKnob* GetLevelKnob() const { return level_; }
    VeskKnob* GetFrequencyKnob() const { return frequency_; }
    // Dereferences the pointer unchecked, so it may be called only once the parameter object has
    // been made. The same holds for GetFrequencyParam.
    Controller::FloatParamMemory& GetLevelParam() const { return *levelParam_; }
    Controller::FloatParamMemory& GetFrequencyParam() const { return *frequencyParam_; }
    // Null until a routing panel has been made, as is the shell returned below; callers have to
    // test both.
    AudioHardwareChannelRoutingPanel* GetRoutingPanel() const { return routingPanel_; }
    Native::Dialog::Shell* GetRoutingShell() const { return routingShell_.get(); }

    // The shown driver-type names: "ALSA" for 0, "JACK" for 1.
    static const char* DriverTypeName(uint32_t driverType);

private:
    // An empty result keeps "nothing selected" apart from index 0, which is a valid choice.
    std::optional<unsigned> Selected(VeskProperComboBox* list) const;
    Velmar::DriverBridge::Device* CurrentDevice() const;

    // Neither the pool nor the engine is owned. Both come from the AudioEngine object, which
    // therefore has to outlive this panel; RunApplication frees it after the window.
    Velmar::DevicePoolUI* pool_;
    Velmar::EngineUI* engine_;
    // Shared ownership keeps the store alive up to the write in the destructor, whatever the
    // caller does with its own pointer.
    std::shared_ptr<Util::ConfigFile> settings_;
    AudioDeviceSettings current_;
    // Set together with atOpening_ by RememberSettings, so the two are equal from that call until
    // one of them is next assigned.
    AudioDeviceSettings remembered_;
    // Taken at each opening of the dialog: what Escape and the close box return to.
    AudioDeviceSettings atOpening_;
    std::vector<DriverTypeEntry> driverTypes_;
    std::vector<std::vector<DeviceEntry>> deviceLists_;
    std::vector<BufferSizeEntry> bufferSizes_;
    StretchableBitmap* background_ = nullptr;
    VeskProperComboBox* driverType_ = nullptr;
    VeskProperComboBox* device_ = nullptr;
    VeskProperComboBox* bufferSize_ = nullptr;
    VeskProperComboBox* bufferCount_ = nullptr;
    VeskProperPushButton* configure_ = nullptr;
    VeskProperPushButton* routing_ = nullptr;
    VeskProperCheckBox* toneOn_ = nullptr;
    VeskProperComboBox* toneKind_ = nullptr;
    VeskKnob* level_ = nullptr;
    VeskKnob* frequency_ = nullptr;
    VeskProperPushButton* reset_ = nullptr;
    VeskProperPushButton* ok_ = nullptr;
    VeskProperPushButton* cancel_ = nullptr;
    // Empty at first, so that 0 stays a value of its own and does not have to mean "none yet".
    std::optional<unsigned> filledDriverType_;
    // GetRoutingShell hands out a plain pointer, which does not keep the shell alive.
    std::shared_ptr<Native::Dialog::Shell> routingShell_;
    AudioHardwareChannelRoutingPanel* routingPanel_ = nullptr;
    // Members are destroyed in reverse order after the destructor body, so the three parameter
    // objects go before routingShell_ is released and before the Window base is torn down.
    std::unique_ptr<Controller::FloatParamMemory> levelParam_;
    std::unique_ptr<Controller::FloatParamMemory> frequencyParam_;
    std::unique_ptr<Controller::BoolParamMemory> toneOnParam_;
};

} // namespace UI
