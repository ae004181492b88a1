/*
 * Runs the audio hardware page against a real engine and device pool whose drivers are scripted,
 * and checks what the page shows, what reaches the device and what is stored. ScriptedModule lists
 * the devices and hands out a ScriptedDevice for each, which notes the arguments of its last open
 * where the tests can read them. A choice in one of the page's lists thus travels through the
 * engine and pool down to that record. The settings are written when the page is destroyed, so
 * tests close or restart it before they read the store. Message boxes are collected as text
 * instead of being shown.
 */
#include "standalone/app/AudioHardwarePanel.h"

#include "../engine/FakeAudioDevice.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "platform/midi/ScriptedMidi.h"
#include "standalone/app/AudioHardwareChannelRoutingPanel.h"
#include "standalone/devices/DevicePool.h"
#include "standalone/engine/Engine.h"
#include "support/TestHive.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/DialogShell.h"
#include "vesk/views/EditorFonts.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

using EngineTest::FakeAudioDevice;
using EngineTest::FakeDeviceScript;
using UI::AudioHardwarePanel;

namespace {

// A driver model of scripted devices: what each was asked at its last open.
struct ScriptedDevice : FakeAudioDevice {
    // Lives in the module, not in the device, so it can still be read after the device has been
    // released.
    struct Asked {
        checked_value<uint32_t> blockSize, buffers;
        std::vector<uint32_t> outputs;
    };
    ScriptedDevice(FakeDeviceScript& script, Asked& asked, uint32_t outputs)
        : FakeAudioDevice(script), asked_(asked), outputs_(outputs)
    {
    }
    // Notes the request, then leaves the result to the scripted base class. The input channels and
    // the input buffer count are not recorded.
    uint32_t Open(Velmar::DriverBridge::AudioCallback callback, void* user, float rate, checked_value<float> a,
                  checked_value<float> b, const std::vector<uint32_t>& inputs, const std::vector<uint32_t>& outputs,
                  checked_value<uint32_t> blockSize, checked_value<uint32_t> in, checked_value<uint32_t> out,
                  String& error) override
    {
        // Written before the base call, so that a failing open leaves its request behind too. Each
        // open overwrites the one before; tests therefore see the last request and count opens
        // through the script.
        asked_ = {blockSize, out, outputs};
        return FakeAudioDevice::Open(callback, user, rate, a, b, inputs, outputs, blockSize, in, out, error);
    }
    uint32_t GetOutputChannelCount() override { return outputs_; }
    // Channels count from 0 and their names from 1: channel 0 is "Out 1".
    String GetOutputChannelName(uint32_t index) override { return String("Out %1").ArgUInt(index + 1); }
    // Reports the routing last asked for as the active one, without checking it against the number
    // of outputs.
    std::vector<uint32_t> GetActiveOutputChannels() override { return asked_.outputs; }
    // Refers to an entry of the module's vector, so the module must outlive the device and the
    // vector must not be resized.
    Asked& asked_;
    uint32_t outputs_;
};

// One row of a scripted driver: the name and output count it enumerates, the result its open
// returns, and whether it is listed as the default.
struct Listed {
    const char* name;
    uint32_t outputs;
    uint32_t openResult;
    bool isDefault;
};

struct ScriptedModule : Velmar::DriverBridge::DriverModule {
    // The parameter has been moved from by the time the other vectors are sized, hence
    // this->listed. That relies on listed being declared before scripts and asked.
    ScriptedModule(int32_t type, std::vector<Listed> listed)
        : type(type), listed(std::move(listed)), scripts(this->listed.size()), asked(this->listed.size())
    {
        for (size_t i = 0; i < this->listed.size(); ++i) {
            scripts[i].openResult = this->listed[i].openResult;
            // Results above 2 come with an error text: "Broken" with its 5 gets one, and the
            // devices with 0 keep it empty.
            scripts[i].openError = this->listed[i].openResult > 2 ? "the device is busy" : "";
        }
    }
    // Builds the list anew on each call. The position in the table goes out as the device's index,
    // and the same position selects the entries of scripts and asked.
    std::vector<Velmar::AudioDeviceInfo> EnumerateDevices() override
    {
        std::vector<Velmar::AudioDeviceInfo> devices;
        for (size_t i = 0; i < listed.size(); ++i)
            devices.push_back(
                {type, listed[i].name, 0u, listed[i].outputs, listed[i].isDefault, static_cast<int32_t>(i)});
        return devices;
    }
    std::unique_ptr<Velmar::DriverBridge::Device> CreateDevice(Velmar::DeviceSelector,
                                                               Velmar::DeviceSelector output) override
    {
        // An output selector without a value means the first device. A value is used as an index
        // unchecked, so it must come from the list above. The input selector is ignored.
        const size_t i = output.ValueOr(0);
        return std::make_unique<ScriptedDevice>(scripts[i], asked[i], listed[i].outputs);
    }
    int32_t type;
    std::vector<Listed> listed;
    // Both vectors run parallel to listed and keep their size after construction, as the devices
    // hold references into them.
    std::vector<FakeDeviceScript> scripts;
    std::vector<ScriptedDevice::Asked> asked;
};

// A program with one page: the fixture owns settings, canvas, engine and scripted drivers, while
// Start and Close make and destroy the page alone. A restart therefore meets the same engine and
// store, with the opens counted so far still in the scripts.
class HardwarePage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded("StandaloneResources")); }
    HardwarePage()
    {
        settings->DeleteKey("Option"); // the process's hive outlives each test
        // The three ALSA devices cover a plain default, one with too few outputs to be offered,
        // and one that is listed but fails to open.
        auto alsa = std::make_unique<ScriptedModule>(
            Velmar::DriverMME,
            std::vector<Listed> {{"Fake Out", 2, 0, true}, {"Mono", 1, 0, false}, {"Broken", 2, 5, false}});
        auto jack = std::make_unique<ScriptedModule>(Velmar::DriverASIO,
                                                     std::vector<Listed> {{"Fake JACK", 8, 0, false}});
        // Taken before the modules are moved into the bridge, which leaves the local pointers
        // null. The tests reach scripts and records through these members.
        this->alsa = alsa.get();
        this->jack = jack.get();
        Velmar::DevicePool& pool = *engine.GetDevicePool();
        pool.GetDriverBridge()->RegisterModule(Velmar::DriverMME, std::move(alsa));
        pool.GetDriverBridge()->RegisterModule(Velmar::DriverASIO, std::move(jack));
        // Has to follow both registrations for the pool to list their devices.
        pool.RefreshDevices();
        // The factory is a process-wide instance and the presenter captures this fixture, so the
        // destructor must take it out again. Each box is kept as "caption|text".
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(
            [this](const UI::Native::MessageBoxRequest& r) {
                boxes.push_back(String::FromWide(r.caption.c_str()) + "|" + String::FromWide(r.text.c_str()));
                return true;
            });
    }
    ~HardwarePage() override
    {
        // Closes the page while the presenter is still in place, so that a box raised on the way
        // out would still land in boxes.
        Close();
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
    }
    // Program start: the page built, its settings remembered, the saved device opened.
    void Start()
    {
        frame = std::make_unique<UI::Frame>(&canvas);
        page = new AudioHardwarePanel(frame.get(), nullptr, engine.GetDevicePool(), &engine, settings);
        frame->SetRootWindow(page);
        page->RememberSettings();
        page->OpenSelectedDevice(true);
    }
    // Program exit: the settings written with the page.
    void Close()
    {
        // The frame takes its root page with it, so the raw pointer is cleared right after.
        frame.reset();
        page = nullptr;
    }
    void Restart()
    {
        Close();
        Start();
    }
    // Without a selection this asks for index 999 rather than 0, so that a missing selection is
    // not read as the first entry.
    static String Shown(UI::VeskProperComboBox* list) { return list->GetItem(list->GetSelection().value_or(999)); }
    // Picks the first item with this label, the way a user would, so the page reacts to it. A
    // label that is not there fails the test without ending it and names the items that were on
    // offer; the selection then stays as it was.
    void Choose(UI::VeskProperComboBox* list, const char* label)
    {
        for (unsigned i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItem(i) == String(label)) {
                list->ChooseItem(i);
                return;
            }
        std::string items;
        for (unsigned i = 0; i < list->GetItemCount(); ++i)
            items += std::string(list->GetItem(i).CStr()) + ";";
        ADD_FAILURE() << "no item " << label << " in " << items;
    }
    String CurrentName() { return page->GetCurrentSettings().deviceName; }

    // Members are destroyed from the bottom up, so the frame goes before the engine, canvas and
    // settings its page was given.
    TestHive::Private hive;
    HeadlessWindows windows;
    std::shared_ptr<Util::ConfigFile> settings = std::make_shared<Util::ConfigFile>(String("SOFTWARE\\Tolvane\\Vesk2"));
    UI::Canvas canvas {"Tolvane", 2010};
    Velmar::ElementHostImpl host;
    bool ok = false;
    Velmar::Engine engine {2, ok, &host, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>()};
    ScriptedModule* alsa = nullptr;
    ScriptedModule* jack = nullptr;
    std::vector<String> boxes;
    std::unique_ptr<UI::Frame> frame;
    AudioHardwarePanel* page = nullptr;
};

} // namespace

TEST_F(HardwarePage, AFirstStartPlaysOnThePoolsDefaultAndTheListsOfferTwoOutputsOrMore)
{
    // Two different colours, so that a list labelled in the combo box colour would be noticed.
    // They must be set before Start, which builds the page.
    constexpr uint32_t kDark = 0xFF737373u, kLight = 0xFFFFFFFFu;
    canvas.SetPaletteColor(String("DarkLabelTextColor"), kDark);
    canvas.SetPaletteColor(String("ComboBoxLabelTextColor"), kLight);
    Start();
    // Every list box is labelled in the palette's dark label colour, as on the options pages.
    for (UI::VeskProperComboBox* list : {page->GetDriverTypeList(), page->GetDeviceList(), page->GetBufferSizeList(),
                                         page->GetBufferCountList(), page->GetToneKindList()}) {
        ASSERT_NE(list->GetLabelWindow(), nullptr);
        EXPECT_EQ(list->GetLabelWindow()->GetColorProperty(), kDark) << list->GetName().CStr();
    }
    EXPECT_EQ(Shown(page->GetDriverTypeList()), String("ALSA"));
    EXPECT_EQ(Shown(page->GetDeviceList()), String("Fake Out"));
    EXPECT_EQ(engine.GetState(), Velmar::Running);
    EXPECT_EQ(alsa->scripts[0].opens, 1);
    EXPECT_TRUE(boxes.empty());
    const std::vector<std::string> expectedTypes {"No audio", "ALSA", "JACK"};
    std::vector<std::string> types, alsaDevices;
    for (const auto& entry : page->GetDriverTypes())
        types.push_back(entry.label.CStr());
    // Index 1 is ALSA, behind "No audio" in the type list. "Mono" is missing for its single
    // output, while "Broken" is offered, since listing a device does not depend on whether it
    // opens.
    for (const auto& entry : page->GetDeviceLists()[1])
        alsaDevices.push_back(entry.label.CStr());
    EXPECT_EQ(types, expectedTypes);
    EXPECT_EQ(alsaDevices, (std::vector<std::string> {"No audio device", "Fake Out", "Broken"}));
    EXPECT_EQ(page->GetBufferSizeList()->GetItemCount(), 10u);
    EXPECT_EQ(page->GetBufferSizeList()->GetItem(9), String("65536"));
    EXPECT_EQ(page->GetBufferCountList()->GetItemCount(), 15u);
    // Laid out from the program's resources.
    EXPECT_EQ(page->GetOkButton()->GetBounds().left, 203);
    EXPECT_EQ(page->GetOkButton()->GetBounds().top, 320);
    EXPECT_EQ(page->GetFrequencyKnob()->GetBounds().left, 140);
    // The product's knobs: the test tone's readouts carry their units.
    EXPECT_EQ(page->GetLevelKnob()->GetReadoutText()->GetText(), String("-12.0dB"));
    EXPECT_EQ(page->GetFrequencyKnob()->GetReadoutText()->GetText(), String("400Hz"));
    EXPECT_EQ(page->GetRoutingPanel()->GetChannelList(1)->GetBounds().top, 72);
    EXPECT_EQ(page->GetRoutingPanel()->GetDialogSize(), std::make_pair(344, 144));
    EXPECT_EQ(page->GetRoutingPanel()->GetFrame()->GetName(), String("Channel Routing Frame"));
    // The page writes its settings as it closes; the store is read after that.
    Close();
    EXPECT_TRUE(settings->GetBool("Option/AudioDevice.Saved", false));
    EXPECT_EQ(settings->GetString("Option/AudioDevice.Name", ""), String("Fake Out"));
}

TEST_F(HardwarePage, AnAlsaTotalReachesTheEngineAsFramesPerBufferAndComesBackAfterARestart)
{
    Start();
    Choose(page->GetBufferSizeList(), "512");
    Choose(page->GetBufferCountList(), "4");
    // The lists hold the total, the device gets the share of one buffer: 512 / 4 = 128. The record
    // shows the last open, the one made after both choices.
    EXPECT_EQ(alsa->asked[0].blockSize, checked_value<uint32_t>(128u));
    EXPECT_EQ(alsa->asked[0].buffers, checked_value<uint32_t>(4u));
    // Closing stores the total of 512, not the 128 frames, and the new page must show the same two
    // numbers again.
    Restart();
    EXPECT_EQ(settings->GetInt("Option/AudioDevice.DriverType0.BufferSize", 0), 512);
    EXPECT_EQ(Shown(page->GetBufferSizeList()), String("512"));
    EXPECT_EQ(Shown(page->GetBufferCountList()), String("4"));
}

TEST_F(HardwarePage, WhatEachDriverTypeShows)
{
    Start();
    struct Case {
        const char* type;
        const char* device;
        bool deviceList, bufferLists, buttons, tone;
    } cases[] = {
        {"JACK", "Fake JACK", true, false, true, true},
        {"ALSA", "Fake Out", true, true, false, true},
        {"No audio", "No audio device", false, false, false, false},
        {"ALSA", "No audio device", true, false, false, false},
    };
    // The order of the rows matters: each one names another driver type than the row before,
    // starting from ALSA after Start. Two rows of the same type in a row would keep the chosen
    // device, and the check for "No audio device" would fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.device);
        Choose(page->GetDriverTypeList(), c.type);
        // Another driver type starts without a device, which is released.
        EXPECT_EQ(Shown(page->GetDeviceList()), String("No audio device"));
        EXPECT_EQ(engine.GetDevicePool()->GetCurrentDevice(), nullptr);
        // "No audio device" is already selected after the change of type, so there is nothing to
        // choose. The last row shows that ALSA alone does not bring up the buffer lists; it takes
        // a device as well.
        if (std::string(c.device) != "No audio device")
            Choose(page->GetDeviceList(), c.device);
        EXPECT_EQ(page->GetDeviceList()->IsEnabled(), c.deviceList);
        EXPECT_EQ(page->GetBufferSizeList()->IsVisible(), c.bufferLists);
        EXPECT_EQ(page->GetBufferCountList()->IsVisible(), c.bufferLists);
        EXPECT_EQ(page->GetConfigureButton()->IsVisible(), c.buttons);
        EXPECT_EQ(page->GetRoutingButton()->IsVisible(), c.buttons);
        EXPECT_EQ(page->GetToneCheckBox()->IsEnabled(), c.tone);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HardwarePage, TheTestToneAndItsCustomFrequency)
{
    Start();
    EXPECT_EQ(Shown(page->GetToneKindList()), String("Tone - 1 kHz"));
    EXPECT_FALSE(page->GetFrequencyKnob()->IsEnabled());
    // The frequency knob is enabled by this kind of tone; with the fixed 1 kHz tone it is
    // disabled.
    Choose(page->GetToneKindList(), "Tone - Custom Frequency");
    EXPECT_TRUE(page->GetFrequencyKnob()->IsEnabled());
    page->GetLevelParam().SetValue(-30.0f);
    // Reset undoes both edits, the level of -30 and the custom kind. Neither the edits nor the
    // reset may switch the tone on, which the last check confirms.
    page->OnResetClicked();
    EXPECT_FLOAT_EQ(page->GetLevelParam().GetValue(), -12.0f);
    EXPECT_EQ(Shown(page->GetToneKindList()), String("Tone - 1 kHz"));
    EXPECT_FALSE(engine.IsTestToneOn());
}

TEST_F(HardwarePage, StartUpWithASavedDeviceGoneOrFailing)
{
    Start();
    // Its scripted result of 5 makes the open fail, and the page must answer with exactly one box.
    // The comparison stops at the opening bracket, leaving the detail behind it unchecked.
    Choose(page->GetDeviceList(), "Broken");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].StartsWith("Audio Device Error|The selected audio device cannot be opened.\nPlease make sure "
                                    "it's not in use by another application and its drivers are up to date. ("));
    // Emptied so that the next count covers the restart alone.
    boxes.clear();
    Restart(); // the failing device was saved: the start-up text
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].StartsWith("Audio Device Error|The audio device you used last time cannot be opened.\nPlease "
                                    "make sure it's not in use by another application and its drivers are up to "
                                    "date.\nAudio playback will be disabled until you visit Edit / Audio Hardware "
                                    "Setup and select a new audio device. ("));
    EXPECT_EQ(Shown(page->GetDeviceList()), String("Broken")); // the selection stays
    boxes.clear();

    // Closed before the name is replaced, because closing writes the page's own settings and would
    // overwrite "Unplugged".
    Close();
    settings->SetString("Option/AudioDevice.Name", "Unplugged");
    // A saved device that is no longer listed is treated differently from one that fails to open:
    // the page falls back to "No audio device" and raises no box.
    Start();
    EXPECT_EQ(Shown(page->GetDeviceList()), String("No audio device"));
    EXPECT_EQ(engine.GetDevicePool()->GetCurrentDevice(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HardwarePage, ARoutingChosenSurvivesABufferChangeAndIsStored)
{
    Start();
    Choose(page->GetDriverTypeList(), "JACK");
    Choose(page->GetDeviceList(), "Fake JACK");
    ASSERT_NE(engine.GetDevicePool()->GetCurrentDevice(), nullptr);
    // JACK has no control panel: its button reconnects with the page's settings.
    EXPECT_EQ(page->GetConfigureButton()->GetCaptionText(), String("Reconnect JACK"));
    // Start and the choice above have their own opens, so the button is measured against the count
    // at this point: one more, with the engine running again.
    const int opens = jack->scripts[0].opens;
    page->GetConfigureButton()->Clicked();
    EXPECT_EQ(jack->scripts[0].opens, opens + 1);
    EXPECT_EQ(engine.GetState(), Velmar::Running);
    UI::Native::Dialog::Shell& shell = *page->GetRoutingShell();
    // Must be set before the routing button's handler runs, as it acts as the user inside the
    // dialog: it picks output 2 for the first channel and accepts. The second channel is left
    // alone and keeps output 1, which gives {2, 1}.
    shell.onShown = [this](UI::Native::Dialog::Shell&) {
        UI::AudioHardwareChannelRoutingPanel* routing = page->GetRoutingPanel();
        EXPECT_EQ(routing->GetChannelList(0)->GetItemCount(), 8u);
        routing->GetChannelList(0)->ChooseItem(2);
        routing->Accepted();
    };
    page->OnChannelRoutingClicked();
    EXPECT_EQ(jack->asked[0].outputs, (std::vector<uint32_t> {2, 1}));
    // A buffer change must not lose the routing: an open that passed the default outputs would
    // overwrite the record and show up in the next check.
    page->OnBufferChanged();
    EXPECT_EQ(jack->asked[0].outputs, (std::vector<uint32_t> {2, 1}));
    Close();
    EXPECT_EQ(settings->GetInt("Option/AudioDevice.DriverType1.OutputChannel0", -1), 2);
    EXPECT_EQ(settings->GetInt("Option/AudioDevice.DriverType1.OutputChannel1", -1), 1);
}

TEST_F(HardwarePage, CancelReturnsToTheOpeningNotToProgramStart)
{
    Start();
    struct Case {
        const char* how;
        std::function<void(AudioHardwarePanel&, UI::Native::Dialog::Shell&)> cancel;
    } cases[] = {
        {"Cancel", [](AudioHardwarePanel& page, auto&) { page.GetCancelButton()->Clicked(); }},
        {"Escape",
         [](AudioHardwarePanel&, UI::Native::Dialog::Shell& shell) {
             // Sent to the native window as a key press, so Escape takes the path of real input
             // instead of calling the page.
             Platform::Window::WindowSystem::Current().Send(shell.GetHostWindow()->GetNativeWindow(),
                                                            Platform::Window::WM_KEYDOWN, Platform::Window::VK_ESCAPE,
                                                            0);
         }},
        {"close",
         [](AudioHardwarePanel&, UI::Native::Dialog::Shell& shell) {
             Platform::Window::WindowSystem::Current().Send(shell.GetHostWindow()->GetNativeWindow(),
                                                            Platform::Window::WM_CLOSE, 0, 0);
         }},
    };
    // The page in the dialog shell, as the main window shows it.
    UI::Native::HostWindowStyle style;
    // The fixture's frame is moved into the shell next, so the test goes on with its own pointer
    // to the page.
    auto* shown = page;
    // The shell now owns the frame and with it the page. The right and bottom edges are inclusive,
    // hence the minus 1.
    UI::Native::Dialog::Shell shell(std::move(frame), 0, "Audio Hardware Setup", "Audio Hardware Setup", style,
                                    {0, AudioHardwarePanel::kWidth - 1, 0, AudioHardwarePanel::kHeight - 1}, false);
    shown->Accepted.connect([&shell] { shell.Accept(); });
    shown->Cancelled.connect([&shell] { shell.Cancel(); });
    // Each round shows the dialog twice: first 256 is chosen and accepted, then 1024 is chosen and
    // cancelled in one of the three ways. Returning to 256 proves that Cancel goes back to the
    // state at this opening, since 256 was accepted after the page's settings were remembered in
    // Start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        shell.onShown = [&](UI::Native::Dialog::Shell&) {
            Choose(shown->GetBufferSizeList(), "256");
            shown->GetOkButton()->Clicked();
        };
        EXPECT_TRUE(shell.ShowModal());
        const UI::AudioDeviceSettings accepted = shown->GetCurrentSettings();
        shell.onShown = [&](UI::Native::Dialog::Shell& running) {
            Choose(shown->GetBufferSizeList(), "1024");
            // Makes sure the new size had taken effect, so that the cancel has something to undo.
            EXPECT_NE(shown->GetCurrentSettings(), accepted);
            c.cancel(*shown, running);
        };
        shell.ShowModal();
        EXPECT_EQ(shown->GetCurrentSettings(), accepted);
        EXPECT_EQ(Shown(shown->GetBufferSizeList()), String("256"));
        // The device was reopened with the accepted size too: a total of 256 over 8 buffers is 32
        // frames each.
        EXPECT_EQ(alsa->asked[0].blockSize, checked_value<uint32_t>(256u / 8));
    }
    // The shell destroys the page at the end of this test, before the fixture's destructor runs,
    // so the fixture must not keep the pointer.
    page = nullptr;
}

namespace {

// The page in the program's fonts (the editor's, which its canvas holds): the test tone's knob
// captions and readouts and the lists' captions are drawn whole, inside the page.
TEST_F(HardwarePage, CaptionsFitInTheEditorsFonts)
{
    // Installed before Start, so that the page is built with these fonts on its canvas.
    UI::InstallEditorFonts(canvas);
    Start();
    page->SetBounds(0, 0, AudioHardwarePanel::kWidth, AudioHardwarePanel::kHeight);
    const struct {
        const char* name;
        const char* text;
    } captions[] = {
        {"Test Tone Volume Knob Label Text", "Volume"},
        {"Test Tone Frequency Knob Label Text", "Frequency"},
        {"Test Tone Volume Knob Readout Text", "-12.0dB"},
        {"Test Tone Frequency Knob Readout Text", "400Hz"},
        {"Audio Device Driver Type ComboBox Label Text", "Driver type"},
        {"Audio Device Output Buffer Size ComboBox Label Text", "Buffer size"},
    };
    for (const auto& c : captions) {
        SCOPED_TRACE(c.name);
        // The cast gives null both for a name the page does not have and for a child that is not a
        // text, so either one stops the test here.
        auto* text = dynamic_cast<UI::Text*>(page->GetChild(String(c.name)));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetLabelText(), String(c.text));
        // The label is the full text and ShownText is what gets drawn; they differ once a caption
        // is shortened to fit.
        EXPECT_EQ(text->ShownText(), String(c.text)) << "elided";
        const UI::Rect r = text->GetBounds();
        EXPECT_GE(r.left, 0);
        // Measures the text itself rather than its box. The last pixel column is left + width - 1:
        // a text 60 wide at 140 ends at 199, which must lie below the page's width.
        EXPECT_LT(r.left + text->MeasureString(text->GetLabelText()) - 1, page->Width());
    }
}

} // namespace
