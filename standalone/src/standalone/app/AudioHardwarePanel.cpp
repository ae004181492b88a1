/*
 * Lets the user pick the audio driver, device, buffers and output channels, and play a test tone.
 * A change in a device list goes through ApplySelection and ApplySettings into current_, and
 * OpenDevice then restarts the engine with it straight away. UpdateControls goes the other way and
 * sets the lists from current_. Because changes take effect immediately, OnShow keeps a copy that
 * the cancel paths reopen. List positions double as indexes into driverTypes_, deviceLists_ and
 * bufferSizes_, so lists and tables must stay in the same order.
 */
#include "standalone/app/AudioHardwarePanel.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "standalone/app/AudioHardwareChannelRoutingPanel.h"
#include "standalone/app/NamedFrame.h"
#include "standalone/devices/DevicePoolUI.h"
#include "standalone/engine/EngineUI.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MessageBox.h"
#include "ui/platform/Application.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include <algorithm>

namespace UI {

namespace {

// The array position is the kind number; kind 0 is left out of the list on the page.
constexpr const char* kToneKinds[] = {
    "Channel Identification", "Tone - 261.625 Hz (Middle C)", "Tone - 440 Hz (A4)", "Tone - 1 kHz",
    "Tone - 2 kHz",           "Tone - Custom Frequency",      "Noise - Pink",       "Noise - White (stereo)"};
// The kind list holds kinds 1-7: its index is the kind less one.
constexpr unsigned kToneKindIndexAtStart = 2;
// Index 4 is kind 5, the custom frequency, the one kind for which the frequency knob is enabled.
constexpr unsigned kCustomFrequencyIndex = 4;

// A device that does not report its channel count is still offered; one known to have fewer than
// two outputs is not.
bool OfferedOutputs(const Velmar::AudioDeviceInfo& device)
{
    return !device.outputChannels.IsValid() || device.outputChannels.Value() >= 2;
}

} // namespace

const char* AudioHardwarePanel::DriverTypeName(uint32_t driverType)
{
    return driverType == Velmar::DriverASIO ? "JACK" : "ALSA";
}

// The settings and the pool may be null, and the page then works with defaults and empty lists.
// The engine may not: it is used without a check, already during construction. Building the page
// does not open a device.
AudioHardwarePanel::AudioHardwarePanel(Frame* frame, Window* parent, Velmar::DevicePoolUI* pool,
                                       Velmar::EngineUI* engine, std::shared_ptr<Util::ConfigFile> settings)
    : Window(frame, parent, "AudioHardwarePanel"), pool_(pool), engine_(engine), settings_(std::move(settings))
{
    if (!settings_ && Application::GetCurrent() != nullptr)
        settings_ = Application::GetCurrent()->GetSettings();
    background_ = new StretchableBitmap(frame, this, "Background", "UI/png/Skin/Backgrounds/audio_hardware_back.png", 0,
                                        0, 0, 0);
    // Both must run before the lists are filled: BuildLists makes the tables the loops below read,
    // and LoadSettings sets the current_ that UpdateControls shows.
    LoadSettings();
    BuildLists();

    const auto list = [&](const char* name, const char* label, const char* tip) {
        auto* box = new VeskProperComboBox(frame, this, name, label, nullptr, VeskProperComboBox::Popup);
        box->SetDarkLabel(true); // labelled in grey, as on the editor's options pages
        box->SetToolTip(tip);
        return box;
    };
    driverType_ = list("Audio Device Driver Type ComboBox", "Driver type",
                       "Sound card driver model to use for playback");
    for (const DriverTypeEntry& entry : driverTypes_)
        driverType_->AddItem(entry.label);
    // Left empty here; its contents depend on the driver type, and FillDeviceList adds them.
    device_ = list("Audio Device Output ComboBox", "Audio device", "Audio device for playback");
    bufferSize_ = list("Audio Device Output Buffer Size ComboBox", "Buffer size", "Total playback buffer size");
    for (const BufferSizeEntry& entry : bufferSizes_)
        bufferSize_->AddItem(entry.label);
    bufferCount_ = list("Audio Device Output Num Buffers ComboBox", "Num buffers", "Number of playback sub-buffers");
    // Items run from 2 to 16, so an item's index is the count less 2. UpdateControls and
    // ApplySelection rely on this offset.
    for (uint32_t count = AudioDeviceSettings::kMinBuffers; count <= AudioDeviceSettings::kMaxBuffers; ++count)
        bufferCount_->AddItem(String("%1").ArgUInt(count));
    driverType_->ItemChosen.connect([this](unsigned) { OnDriverTypeChanged(); });
    device_->ItemChosen.connect([this](unsigned) { OnDeviceChanged(); });
    bufferSize_->ItemChosen.connect([this](unsigned) { OnBufferChanged(); });
    bufferCount_->ItemChosen.connect([this](unsigned) { OnBufferChanged(); });

    // JACK has no control panel: the button reconnects to the server with the page's settings.
    configure_ = new VeskProperPushButton(frame, this, "Audio Device Output Configure PushButton", "Reconnect JACK");
    configure_->SetToolTip("JACK properties");
    configure_->Clicked.connect([this] { OnConfigureClicked(); });
    routing_ = new VeskProperPushButton(frame, this, "Audio Device Output Channel Routing ASIO PushButton",
                                        "Channel routing...");
    routing_->SetToolTip("Select output channels");
    routing_->Clicked.connect([this] { OnChannelRoutingClicked(); });

    // The page owns the parameter objects; the check box and the knobs get plain pointers to them.
    toneOnParam_ = std::make_unique<Controller::BoolParamMemory>(false);
    toneOn_ = new VeskProperCheckBox(frame, this, "Test Tone Enable CheckBox", "Enable test tone", String(),
                                     VeskProperCheckBox::Popup);
    toneOn_->SetController(toneOnParam_.get());
    toneOn_->SetToolTip("Starts playback of a test tone");
    toneOn_->Toggled.connect([this] { OnTestToneEnableClicked(); });
    toneKind_ = list("Test Tone Type ComboBox", "Type", "Type of the test tone to play");
    // Starts at 1, which makes the list index the kind less one.
    for (unsigned kind = 1; kind < std::size(kToneKinds); ++kind)
        toneKind_->AddItem(kToneKinds[kind]);
    toneKind_->Select(kToneKindIndexAtStart);
    toneKind_->ItemChosen.connect([this](unsigned) { ApplyTestTone(); });
    levelParam_ = std::make_unique<Controller::FloatParamMemory>(-12.0f, -60.0f, 0.0f, String());
    level_ = new VeskKnob(frame, this, "Test Tone Volume Knob", "Volume", levelParam_.get(), VeskKnob::Small,
                          VeskKnob::Below, false, VeskKnob::Numeric, 1, 0);
    level_->SetUnits("dB");
    level_->SetToolTip("Volume of the test tone");
    frequencyParam_ = std::make_unique<Controller::FloatParamMemory>(400.0f, 0.0f, 20000.0f, String());
    frequency_ = new VeskKnob(frame, this, "Test Tone Frequency Knob", "Frequency", frequencyParam_.get(),
                              VeskKnob::Small, VeskKnob::Below, false, VeskKnob::Numeric, 0, 0);
    frequency_->SetUnits("Hz");
    frequency_->SetScaleType(1);
    frequency_->SetToolTip("Frequency of the test tone");
    // Connected once the kind list and both parameters exist, because ApplyTestTone reads all
    // three.
    levelParam_->valueChanged.connect([this](const float&) { ApplyTestTone(); });
    frequencyParam_->valueChanged.connect([this](const float&) { ApplyTestTone(); });

    // Has to wait until the test tone controls exist, since it ends up enabling or disabling them
    // through UpdateVisibility.
    UpdateControls();
    ApplyTestTone();

    reset_ = new VeskProperPushButton(frame, this, "Reset Button", "Reset");
    reset_->SetToolTip("Resets the current option page to default settings");
    reset_->Clicked.connect([this] { OnResetClicked(); });
    ok_ = new VeskProperPushButton(frame, this, "OK Button", "OK");
    ok_->Clicked.connect([this] { OnOKClicked(); });
    cancel_ = new VeskProperPushButton(frame, this, "Cancel Button", "Cancel");
    cancel_->Clicked.connect([this] { OnCancelClicked(); });

    SetLayoutName("Layout_AudioHardwareOptionsWindow");
    LoadOwnLayout();

    auto routingFrame = std::make_unique<NamedFrame>(frame->GetCanvas(), "Channel Routing Frame");
    routingPanel_ = new AudioHardwareChannelRoutingPanel(routingFrame.get());
    routingFrame->SetRootWindow(routingPanel_);
    routingFrame->SetPaintEnabled(true);
    // Read while the panel is being set up, before its frame is moved into the shell. A size of
    // 344 x 144 gives a rectangle from 0 to 343 and 0 to 143; the -1, -1 of a panel not yet laid
    // out is raised to 1 x 1.
    const auto [width, height] = routingPanel_->GetDialogSize();
    Native::HostWindowStyle style;
    style.toolWindow = true;
    style.resizable = false;
    style.minimizeBox = false;
    style.maximizeBox = false;
    // The shell takes over the frame that has the panel as its root window, so routingPanel_ may
    // be used only while routingShell_ lives.
    routingShell_ = std::make_shared<Native::Dialog::Shell>(
        std::move(routingFrame), 0, "Channel Routing", "Channel Routing", style,
        Rect {0, std::max(width, 1) - 1, 0, std::max(height, 1) - 1}, true);
    // A plain pointer is captured on purpose: a shared_ptr held by the panel's own signal would
    // keep the shell alive through itself.
    routingPanel_->Accepted.connect([shell = routingShell_.get()] { shell->Accept(); });
    routingPanel_->Cancelled.connect([shell = routingShell_.get()] { shell->Cancel(); });

    frame->SetTabOrder({driverType_, device_, bufferSize_, bufferCount_, routing_, configure_, toneOn_, toneKind_,
                        level_, frequency_, reset_, ok_, cancel_});
}

// Writes current_ to the store as it stands, so a choice that was cancelled is saved as the
// restored configuration.
AudioHardwarePanel::~AudioHardwarePanel()
{
    SaveSettings();
    routingShell_.reset();
}

void AudioHardwarePanel::OnBoundsChanged()
{
    if (background_ != nullptr)
        background_->SetBounds(0, 0, GetBounds().Width(), GetBounds().Height());
}

// Without a store or a pool the defaults remain, which mean no audio.
void AudioHardwarePanel::LoadSettings()
{
    current_ = AudioDeviceSettings();
    if (settings_ && pool_ != nullptr)
        current_ = LoadAudioDeviceSettings(*settings_, *pool_);
}

void AudioHardwarePanel::SaveSettings()
{
    if (settings_)
        SaveAudioDeviceSettings(*settings_, current_);
}

// Builds the tables behind the lists. driverTypes_ and deviceLists_ run in parallel, and entry 0
// of each device list is "No audio device", so a real device starts at index 1. The devices are
// those the pool reports at this moment.
void AudioHardwarePanel::BuildLists()
{
    driverTypes_ = {{"No audio", 0, false},
                    {DriverTypeName(Velmar::DriverMME), Velmar::DriverMME, true},
                    {DriverTypeName(Velmar::DriverASIO), Velmar::DriverASIO, true}};
    const std::vector<Velmar::AudioDeviceInfo> devices = pool_ != nullptr ? pool_->GetAudioDevices()
                                                                          : std::vector<Velmar::AudioDeviceInfo>();
    deviceLists_.clear();
    for (const DriverTypeEntry& entry : driverTypes_) {
        std::vector<DeviceEntry> list {{"No audio device", 0, false}};
        if (entry.real)
            for (const Velmar::AudioDeviceInfo& device : devices)
                if (device.driverType == static_cast<int32_t>(entry.driverType) && OfferedOutputs(device))
                    list.push_back({device.name, static_cast<uint32_t>(device.deviceIndex), true});
        deviceLists_.push_back(std::move(list));
    }
    bufferSizes_.clear();
    // Doubles from 128 to 65536, ten sizes: 128 is index 0 and 1024 is index 3.
    for (uint32_t frames = 128; frames <= AudioDeviceSettings::kMaxFrames; frames *= 2)
        bufferSizes_.push_back({String("%1").ArgUInt(frames), frames});
}

// Callers index the tables with the result unchecked, so an index beyond the list's items is
// turned into no selection here.
std::optional<unsigned> AudioHardwarePanel::Selected(VeskProperComboBox* list) const
{
    const std::optional<unsigned> index = list->GetSelection();
    if (!index || *index >= list->GetItemCount())
        return std::nullopt;
    return index;
}

Velmar::DriverBridge::Device* AudioHardwarePanel::CurrentDevice() const
{
    return pool_ != nullptr ? pool_->GetCurrentDevice() : nullptr;
}

void AudioHardwarePanel::UpdateControls()
{
    unsigned type = 0;
    for (unsigned i = 0; i < driverTypes_.size(); ++i) {
        const DriverTypeEntry& entry = driverTypes_[i];
        // "No audio" matches on the flag alone, as its driver number 0 is also that of ALSA. A
        // valid type that is not in the table falls back to entry 0.
        if (entry.real == current_.driverTypeValid && (!entry.real || entry.driverType == current_.driverType)) {
            type = i;
            break;
        }
    }
    // Must come before FillDeviceList, which reads the selected driver type to know which devices
    // to list.
    driverType_->Select(type);
    FillDeviceList();

    unsigned device = 0;
    const std::vector<DeviceEntry>& devices = deviceLists_[type];
    // The search starts at 1 to skip the placeholder, and the first device of that name wins. A
    // saved device that is not present shows as "No audio device", while current_ keeps its name.
    if (!current_.deviceName.IsEmpty() && devices.size() > 1)
        for (unsigned i = 1; i < devices.size(); ++i)
            if (devices[i].label == current_.deviceName) {
                device = i;
                break;
            }
    device_->Select(device);
    // Needs both selections made, as it decides from the driver type and the device together.
    UpdateVisibility();

    // Kept within 0-4 because it indexes the arrays per driver type.
    const uint32_t d = std::min(current_.driverType, AudioDeviceSettings::kDriverTypes - 1);
    Velmar::DriverBridge::Device* open = CurrentDevice();
    // The saved value comes first, then what the open device reports, then a constant.
    uint32_t frames = current_.bufferSize[d].value_or(open != nullptr ? open->GetPreferredBlockSize() : kDefaultFrames);
    const uint32_t buffers = current_.bufferCount[d].value_or(open != nullptr ? open->GetDefaultBufferCount()
                                                                              : kDefaultBuffers);
    // For ALSA the list shows the total of all buffers: 256 frames in 4 buffers select 1024, index
    // 3. A total that is not in the list selects index 0.
    if (current_.driverTypeValid && current_.driverType == Velmar::DriverMME)
        frames *= buffers;
    unsigned size = 0;
    for (unsigned i = 0; i < bufferSizes_.size(); ++i)
        if (bufferSizes_[i].frames == frames) {
            size = i;
            break;
        }
    bufferSize_->Select(size);
    // Clamped before subtracting, since a count below 2 would wrap around as an unsigned number.
    bufferCount_->Select(std::clamp(buffers, AudioDeviceSettings::kMinBuffers, AudioDeviceSettings::kMaxBuffers) -
                         AudioDeviceSettings::kMinBuffers);
}

// Refills only when the driver type differs from the last one filled. Repeated calls therefore
// keep the user's device selection, while a new type starts on "No audio device".
void AudioHardwarePanel::FillDeviceList()
{
    const std::optional<unsigned> type = Selected(driverType_);
    if (!type || (filledDriverType_ && *filledDriverType_ == *type))
        return;
    filledDriverType_ = *type;
    device_->ClearItems();
    for (const DeviceEntry& entry : deviceLists_[*type])
        device_->AddItem(entry.label);
    device_->Select(0);
}

// With a real device, ALSA gets the two buffer lists and JACK gets the reconnect and routing
// buttons. Without one, all four are hidden.
void AudioHardwarePanel::UpdateVisibility()
{
    FillDeviceList();
    const std::optional<unsigned> type = Selected(driverType_);
    const std::optional<unsigned> device = Selected(device_);
    if (!type || !device)
        return;
    const bool real = driverTypes_[*type].real;
    const uint32_t driver = driverTypes_[*type].driverType;
    const bool realDevice = deviceLists_[*type][*device].real;
    // Depends on the driver type alone: the user must be able to pick a device while none is
    // selected.
    device_->SetEnabled(real);
    const auto show = [](Window* window, bool shown) { shown ? window->Show() : window->Hide(); };
    show(bufferSize_, real && driver != Velmar::DriverASIO && realDevice);
    show(bufferCount_, real && driver == Velmar::DriverMME && realDevice);
    show(configure_, real && driver == Velmar::DriverASIO && realDevice);
    show(routing_, real && driver == Velmar::DriverASIO && realDevice);
    UpdateTestToneControls();
}

// A test tone needs both a real driver type and a real device.
void AudioHardwarePanel::UpdateTestToneControls()
{
    const std::optional<unsigned> type = Selected(driverType_);
    const std::optional<unsigned> device = Selected(device_);
    const bool playable = type && device && driverTypes_[*type].real && deviceLists_[*type][*device].real;
    toneOn_->SetEnabled(playable);
    toneKind_->SetEnabled(playable);
    level_->SetEnabled(playable);
    frequency_->SetEnabled(playable && toneKind_->GetSelection() == std::optional<unsigned>(kCustomFrequencyIndex));
}

// Reads the lists and turns them into a configuration. Without a driver selection the result is
// "No audio", and an empty name stands for no device. Hidden buffer lists still supply their
// values.
void AudioHardwarePanel::ApplySelection(bool resetRouting, bool atStartUp)
{
    const std::optional<unsigned> type = Selected(driverType_);
    const DriverTypeEntry entry = type ? driverTypes_[*type] : DriverTypeEntry {String(), 0, false};
    String name;
    if (const std::optional<unsigned> device = Selected(device_); type && device && deviceLists_[*type][*device].real)
        name = deviceLists_[*type][*device].label;
    const std::optional<unsigned> size = Selected(bufferSize_);
    uint32_t frames = size ? bufferSizes_[*size].frames : 0;
    const std::optional<unsigned> count = Selected(bufferCount_);
    // Turns the index back into a count: index 2 is 4 buffers.
    const uint32_t buffers = count
                                 ? std::min(AudioDeviceSettings::kMaxBuffers, AudioDeviceSettings::kMinBuffers + *count)
                                 : 0;
    // The reverse of UpdateControls: a total of 1024 with 4 buffers becomes 256 frames for each.
    // The division rounds down, so 128 with 3 buffers gives 42.
    if (entry.real && entry.driverType == Velmar::DriverMME && buffers != 0)
        frames /= buffers;
    ApplySettings(entry, name, frames, buffers, resetRouting, atStartUp);
}

// Records the choice in current_ and opens it. Buffer values go only to the slot of the chosen
// driver type, so the other types keep theirs, and "No audio" changes none.
void AudioHardwarePanel::ApplySettings(const DriverTypeEntry& entry, const String& deviceName, uint32_t frames,
                                       uint32_t buffers, bool resetRouting, bool atStartUp)
{
    // Clears the routing of all driver types, not just the chosen one.
    if (resetRouting)
        for (std::vector<uint32_t>& routing : current_.outputRouting)
            routing.clear();
    current_.deviceName = deviceName;
    current_.driverType = entry.driverType;
    current_.driverTypeValid = entry.real;
    if (entry.real && entry.driverType < AudioDeviceSettings::kDriverTypes) {
        current_.bufferSize[entry.driverType] = frames;
        current_.bufferCount[entry.driverType] = buffers;
    }
    OpenDevice(current_, atStartUp);
}

// Stops the engine, selects or releases the device, and starts the engine again. The settings are
// only read, so after a failed start current_ still holds the user's choice.
void AudioHardwarePanel::OpenDevice(const AudioDeviceSettings& settings, bool atStartUp)
{
    engine_->Stop();
    if (settings.driverTypeValid && !settings.deviceName.IsEmpty() && pool_ != nullptr) {
        const uint32_t d = std::min(settings.driverType, AudioDeviceSettings::kDriverTypes - 1);
        for (const Velmar::AudioDeviceInfo& device : pool_->GetAudioDevices()) {
            if (!OfferedOutputs(device))
                continue;
            // Name and driver type must both match. The device is looked up in the pool's present
            // list, so the index passed on is the one the pool reports now.
            if (device.name != settings.deviceName || device.driverType != static_cast<int32_t>(settings.driverType))
                continue;
            const auto optional = [](const std::optional<uint32_t>& value) {
                return value ? checked_value<uint32_t>(*value) : checked_value<uint32_t>();
            };
            // Buffers and routing are given to the engine before the pool selects the device, so
            // they are already set when it does.
            engine_->SetBufferSettings(optional(settings.bufferSize[d]), optional(settings.bufferCount[d]));
            engine_->SetOutputRouting(settings.outputRouting[d]);
            pool_->SelectDevice(settings.driverType, Velmar::DeviceSelector(static_cast<uint32_t>(-1)),
                                Velmar::DeviceSelector(static_cast<uint32_t>(device.deviceIndex)));
            break; // no match: the pool keeps its device
        }
    } else if (pool_ != nullptr) {
        // Reached for "No audio" and for an empty device name.
        pool_->ReleaseDevice();
    }
    String error;
    // Runs after a release or a failed match as well, and a false result leads to the message box
    // in those cases too. atStartUp changes nothing but the wording.
    if (engine_->Start(error))
        return;
    const String text =
        atStartUp ? String("The audio device you used last time cannot be opened.\n"
                           "Please make sure it's not in use by another application and its drivers are up to date.\n"
                           "Audio playback will be disabled until you visit Edit / Audio Hardware Setup and select a "
                           "new audio device. (%1)")
                        .Arg(error)
                  : String("The selected audio device cannot be opened.\n"
                           "Please make sure it's not in use by another application and its drivers are up to date. "
                           "(%1)")
                        .Arg(error);
    Native::ShowMessageBox(0, "Audio Device Error", text, false, 0);
}

void AudioHardwarePanel::OnDriverTypeChanged()
{
    // Comes first because ApplySelection uses the device index in the new type's list, where an
    // index from the old list could be out of range. The refill selects "No audio device", so the
    // pool's device is released until the user picks another.
    FillDeviceList();
    ApplySelection(true, false);
    UpdateVisibility();
}

void AudioHardwarePanel::OnDeviceChanged()
{
    // The routing is dropped because its channel numbers were chosen for the previous device.
    ApplySelection(true, false);
    UpdateVisibility();
}

void AudioHardwarePanel::OnBufferChanged()
{
    // The device stays the same, so its routing is kept.
    ApplySelection(false, false);
}

void AudioHardwarePanel::OnConfigureClicked()
{
    Velmar::DriverBridge::Device* device = CurrentDevice();
    if (device == nullptr)
        return;
    device->ShowControlPanel();
    // Goes through the full stop, select and start with the values on the page.
    ApplySelection(false, false);
}

void AudioHardwarePanel::OnChannelRoutingClicked()
{
    Velmar::DriverBridge::Device* device = CurrentDevice();
    if (device == nullptr)
        return;
    std::vector<String> names;
    // Names are listed in channel order, which lets the panel use a channel number as the list
    // index.
    for (uint32_t channel = 0; channel < device->GetOutputChannelCount(); ++channel)
        names.push_back(device->GetOutputChannelName(channel));
    const std::vector<uint32_t> defaults = device->GetDefaultOutputChannels();
    std::vector<uint32_t> current = device->GetActiveOutputChannels();
    // A device that reports no active channels is shown with its defaults.
    if (current.empty())
        current = defaults;
    routingPanel_->SetRouting(current, defaults, names);
    Native::HostWindow* host = GetFrame()->GetHostWindow();
    if (!routingShell_->ShowModal(host != nullptr ? host->GetNativeWindow() : 0))
        return;
    const std::vector<uint32_t> chosen = routingPanel_->GetRouting();
    // An unchanged choice returns before OpenDevice, which would interrupt playback.
    if (chosen == current)
        return;
    if (current_.driverTypeValid && current_.driverType < AudioDeviceSettings::kDriverTypes)
        current_.outputRouting[current_.driverType] = chosen;
    // Reopens the device, as OpenDevice is where the stored routing reaches the engine.
    OpenDevice(current_, false);
}

void AudioHardwarePanel::OnTestToneEnableClicked()
{
    // The signal is set before the switch, so the tone starts with the kind, level and frequency
    // on the page.
    ApplyTestTone();
    engine_->SetTestToneOn(toneOn_->IsChecked());
}

void AudioHardwarePanel::ApplyTestTone()
{
    const unsigned index = toneKind_->GetSelection().value_or(kToneKindIndexAtStart);
    // Adds one to turn the list index into the kind: index 2 sends kind 3, the 1 kHz tone.
    engine_->SetTestToneSignal(index + 1, levelParam_->GetValue(), frequencyParam_->GetValue());
    UpdateTestToneControls();
}

// Resets the test tone controls only; the driver, device, buffers and routing stay as they are.
void AudioHardwarePanel::OnResetClicked()
{
    toneOn_->SetChecked(false);
    toneKind_->Select(kToneKindIndexAtStart);
    // Each value is set between a grab and a release, so the change forms one complete edit.
    for (Controller::FloatParamMemory* param : {levelParam_.get(), frequencyParam_.get()}) {
        param->OnGrab();
        param->SetValue(param->GetDefaultValue());
        param->OnRelease();
    }
    // Told to the engine directly, so the tone stops whether or not SetChecked emits Toggled.
    engine_->SetTestToneOn(false);
}

// Taken anew at each showing; both cancel paths return to this copy.
void AudioHardwarePanel::OnShow(Native::NativeWindow)
{
    atOpening_ = current_;
}

void AudioHardwarePanel::OnCancelClicked()
{
    // Back to the configuration this showing started from; earlier OKs stay.
    current_ = atOpening_;
    OpenDevice(current_, false);
    // Follows OpenDevice because buffer values that are not set are shown from the device now
    // open.
    UpdateControls();
    Accepted();
}

// The same return to the opening state as OnCancelClicked, but without emitting Accepted.
void AudioHardwarePanel::OnCancel()
{
    current_ = atOpening_;
    OpenDevice(current_, false);
    UpdateControls();
}

} // namespace UI
