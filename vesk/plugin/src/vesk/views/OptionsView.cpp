/*
 * Builds the options popup and carries its choices to the controller, the host view, the pools and
 * the updater's settings. The constructor makes the widgets, fills in their current values,
 * connects their signals and loads the layout; after that the page works through callbacks.
 * Widgets with a key path are bound to a global parameter, and their handlers read that parameter
 * again when it changes. The others are filled from the controller or a settings file and written
 * back when the user picks something. The free functions at the top read and write the update
 * interval and start the updater, and the library actions at the end report through the
 * replaceable dialog functions.
 */
#include "vesk/views/OptionsView.h"

#include "vesk/controllers/GlobalController.h"
#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/display/Spectrogram.h"
#include "vesk/views/AllView.h"
#include "vesk/views/PoolView.h"
#include "vesk/widgets/VeskDoubleScrubText.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "kvbase/util/Process.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/params/BoolParamConfigFile.h"
#include "kvbase/util/params/EnumParam.h"
#include "platform/os/DesktopOpen.h"
#include "platform/os/Process.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace UI {

namespace {

const String kGlobal = String("dsp.") + "Global Element" + ".";
// Doubles as the out-of-range answer: valid intervals are 0 to 3, so 4 means that no valid
// interval is stored.
constexpr unsigned kIntervalCount = 4;
// Offset between the items of the instance list and the real count: item 0 stands for 4 samples,
// item 6 for 10.
constexpr int kFirstInstances = 4;

// Shared by the reader, the writer and RunUpdater, so that they open the same settings.
String UpdaterRoot()
{
    return String("SOFTWARE\\%1\\%2").ArgCString("Tolvane").ArgCString("Updater");
}

// Copies by explicit length, so the result does not depend on finding a terminator.
std::string Std(const String& text)
{
    return std::string(text.CStr(), text.Length());
}

// The error_code overload makes a failed lookup return false where the other one would throw. An
// empty path is answered without touching the disk.
bool IsFolder(const String& path)
{
    std::error_code error;
    return !path.IsEmpty() && std::filesystem::is_directory(std::filesystem::path(Std(path)), error);
}

// An empty folder stays empty, so its label is blank instead of showing whatever the conversion
// makes of an empty path.
String NativeFolder(const String& folder)
{
    return folder.IsEmpty() ? String() : Util::Path::ToNativeFolder(folder);
}

} // namespace

// A negative stored value comes back as 4, and one above 3 is returned unchanged. Callers must
// therefore compare with kIntervalCount before using the result as an index. With nothing stored
// the default 0 is returned, which is "Never".
unsigned ReadUpdateInterval()
{
    const Util::ConfigFile settings(UpdaterRoot());
    const int32_t value = settings.GetInt(String("UpdateInterval"), 0);
    return value < 0 ? kIntervalCount : unsigned(value);
}

void WriteUpdateInterval(unsigned interval)
{
    Util::ConfigFile settings(UpdaterRoot());
    // An out-of-range interval is stored as "Never": 7 becomes 0, while 2 stays 2.
    settings.SetInt(String("UpdateInterval"), interval < kIntervalCount ? int32_t(interval) : 0);
}

String UpdateIntervalName(unsigned interval)
{
    // The position in this table is the number kept in the settings and also the item index of the
    // combo box. Reordering the names would change the meaning of stored values, and a new name
    // needs a larger kIntervalCount.
    static const char* const names[] = {"Never", "Daily", "Weekly", "Monthly"};
    return String(interval < kIntervalCount ? names[interval] : "Error");
}

bool IsTrustedUpdaterProgram(const String& path)
{
    // A settings value is run as a program: only a real executable nobody else may replace.
    const std::string file = Std(path);
    // A relative path would depend on the current directory of the host process, so it is refused
    // before the file is looked up.
    if (file.empty() || file.front() != '/')
        return false;
    struct stat status {};
    // stat follows symbolic links, so the type and mode tested here are those of the file a link
    // points to. A missing file and a folder both end here.
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // One write bit for group or others is enough to refuse: mode 0755 passes, 0775 and 0757 do
    // not.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    // The mode bits above do not say whether this user may run the file, so the system is asked.
    return ::access(file.c_str(), X_OK) == 0;
}

// Takes the path from the settings or searches for the companion program, checks it, then launches
// it. False means that nothing was started or that the launch itself reported failure.
bool RunUpdater(bool silent)
{
    const Util::ConfigFile settings(UpdaterRoot());
    String path = settings.GetString(String("UpdaterPath"), String());
    // The search runs only while the setting is empty. A configured path that fails the check
    // below does not fall back to it.
    if (path.IsEmpty()) {
        std::vector<std::string> searched;
        path = String(
            Platform::Os::FindCompanionProgram("tolvane-updater", "updater", "standalone", &searched).c_str());
        if (path.IsEmpty()) {
            std::string places;
            // The places tried are joined with commas, so the message tells the user where the
            // program could be put.
            for (const std::string& place : searched)
                places += (places.empty() ? "" : ", ") + place;
            std::fprintf(stderr, "updater: tolvane-updater not found (looked for %s; \"UpdaterPath\" is unset)\n",
                         places.c_str());
            return false;
        }
    }
    // Applies to a searched path as well as a configured one, since both end up in the same
    // variable.
    if (!IsTrustedUpdaterProgram(path)) {
        std::fprintf(stderr,
                     "updater: %s is not started: not an absolute path to a regular executable file that "
                     "only its owner may write\n",
                     path.CStr());
        return false;
    }
    return Util::LaunchProcess(path, false, silent ? String("-silent") : String());
}

OptionsView::OptionsView(Frame* frame, Window* parent, const String& name, OptionsViewHost* host,
                         VeskController* controller)
    : VeskPopupWindow(frame, parent, name, controller, kPopupIndex, Options), host_(host), controller_(controller)
{
    // Looks the owner window up when a dialog opens, not now, because the view may be missing or
    // different at construction. Without a controller or view the dialog gets owner 0. The two
    // dialog functions below hold their own copy of this lambda.
    const auto owner = [this] {
        const VeskViewBase* view = controller_ != nullptr ? controller_->GetView() : nullptr;
        return view != nullptr ? view->GetOwnerWindow() : Native::NativeWindow(0);
    };
    showMessage = [owner](const String& caption, const String& text) {
        Native::ShowMessageBox(owner(), caption, text, false, 0);
    };
    askYesNo = [owner](const String& caption, const String& text) {
        return Native::AskYesNo(owner(), caption, text, false, false, 3);
    };
    openFolder = [](const String& folder) { return Platform::Os::OpenWithDesktop(Std(folder)); };

    // Must exist before the analytics check box is made further down, since that box is handed
    // this raw pointer as its controller.
    analytics_ = std::make_unique<Controller::BoolParamConfigFile>(
        false, controller_ != nullptr ? controller_->GetSettings() : nullptr, String("EnableAnalytics"), true);
    SetLayoutMode(kLayoutFullDesign);
    // A slot stays null when the pool has no controller or its display is not a Spectrogram, so
    // users of the array test each entry. The pointers are fetched once here and not looked up
    // again.
    for (uint32_t pool = 0; pool < spectrograms_.size(); ++pool)
        if (const auto pools = controller_ != nullptr ? controller_->GetPoolController(pool) : nullptr)
            spectrograms_[pool] = dynamic_cast<Spectrogram*>(pools->GetSpectrogram());

    // The map sorts by key, so the numbers decide the order and not the sequence of the calls
    // below: 305 is added before 208 but sorts after it. Reusing a number would silently replace
    // the earlier widget.
    std::map<int, Window*>& focus = TabOrder();
    focus[200] = MakeButton("Reset Windows Button", "Reset All Windows",
                            "Restore all windows to their default size and docking", [this] {
                                if (controller_ != nullptr)
                                    controller_->ResetWindowLayout();
                            });
    VeskProperCheckBox* toolTips = MakeCheckBox("ToolTip CheckBox", "Show tooltips", kGlobal + "ShowToolTips",
                                                "Display information on moused-over controls");
    focus[201] = toolTips;
    // Kept as a named lambda because it is needed twice: on a change of the parameter, and once
    // right away so that the host starts with the stored setting.
    const auto applyToolTips = [this] {
        if (host_ != nullptr)
            host_->SetToolTipsEnabled(GlobalBool("ShowToolTips"));
    };
    OnBoundChange(toolTips, applyToolTips);
    applyToolTips();

    focus[202] = MakeCheckBox("Show Time Ruler CheckBox", "Show time ruler", kGlobal + "TimeRulerVisible",
                              "Displays a time ruler below each sample");
    // The pool views are switched first and the layout is redone afterwards, so that the layout
    // runs with the new ruler state. The frequency ruler below follows the same order.
    OnBoundChange(focus[202], [this] {
        const bool shown = GlobalBool("TimeRulerVisible");
        ForEachPoolView([shown](PoolView& view) { view.SetTimeRulerVisible(shown); });
        AfterRulerChange();
    });
    // The empty item list makes MakeComboBox leave the labels alone; this box is built from its
    // key path.
    focus[203] = MakeComboBox("Time Ruler Units ComboBox", "Time ruler units", kGlobal + "TimeRulerMode",
                              "Sets the units the time ruler is displayed in", {});
    OnBoundChange(focus[203], [this] {
        const unsigned mode = GlobalEnum("TimeRulerMode");
        ForEachPoolView([mode](PoolView& view) { view.SetTimeRulerMode(mode); });
    });
    focus[204] = MakeCheckBox("Show Freq Ruler CheckBox", "Show frequency ruler", kGlobal + "FreqRulerVisible",
                              "Displays a frequency scale on the left of each sample");
    OnBoundChange(focus[204], [this] {
        const bool shown = GlobalBool("FreqRulerVisible");
        ForEachPoolView([shown](PoolView& view) { view.SetFreqRulerVisible(shown); });
        AfterRulerChange();
    });
    focus[205] = MakeComboBox("Freq Ruler Units ComboBox", "Freq. ruler scale", kGlobal + "FreqScaleType",
                              "Sets the scaling of the frequency representation of each sample", {});
    // Unlike the ruler switches, the scale goes to the pool controllers and not to the pool views,
    // so it also works for a pool whose view does not exist.
    OnBoundChange(focus[205], [this] {
        const unsigned type = GlobalEnum("FreqScaleType");
        for (uint32_t pool = 0; pool < 4 && controller_ != nullptr; ++pool)
            if (const auto pools = controller_->GetPoolController(pool))
                pools->SetFreqScaleType(type);
    });
    focus[305] = MakeCheckBox("Clear Selections CheckBox", "Clear selections on sample load",
                              kGlobal + "ClearSelections",
                              "Sets whether Vesk clears or preserves selections when loading a new sample");
    OnBoundChange(focus[305], [this] {
        if (controller_ != nullptr)
            controller_->SetClearSelections(GlobalBool("ClearSelections"));
    });

    VeskProperCheckBox* prompt = MakeCheckBox(
        "Prompt for Unsaved Preset Changes CheckBox", "Prompt for unsaved presets", String(),
        "Controls confirmation when making a new patch, and the current patch has unsaved changes");
    // Set before the signal is connected, so filling in the current state cannot call the handler
    // and write the value back.
    prompt->SetChecked(controller_ != nullptr && controller_->IsPromptForUnsavedPresetChanges());
    connections_.emplace_back(prompt->Toggled.connect([this, prompt] {
        if (controller_ != nullptr)
            controller_->SetPromptForUnsavedPresetChanges(prompt->IsChecked());
    }));
    focus[208] = prompt;

    // Stored only: nothing is ever sent.
    VeskProperCheckBox* analytics = MakeCheckBox("Enable Analytics", "", String(), "");
    // This box has neither a key path nor a label of its own: its value lives in analytics_, and
    // the MultiText below supplies the wording.
    analytics->SetController(analytics_.get());
    new MultiText(frame, this, "Trackerbird Text", "Help Tolvane improve Vesk 2 by sending anonymous usage data", 10u,
                  false, Justification::kLeft, kLayoutNameOnly, GetPaletteColor("DarkLabelTextColor"), false);

    // Item order is part of the conversion used elsewhere: range item i means i + 1 octaves, so
    // there are five items, and limit item i means i + 4 instances, so there are seven. Changing
    // where a loop starts means changing those conversions too.
    std::vector<String> ranges, limits;
    for (int octaves = 1; octaves <= 5; ++octaves)
        ranges.push_back(String("+/- %1 oct").Arg(String::Number(octaves)));
    for (int count = kFirstInstances; count <= 10; ++count)
        limits.push_back(String("%1 samples").Arg(String::Number(count)));
    range_ = MakeComboBox("Tarsh+ Range ComboBox", "Vennic RT Range", String(),
                          "Sets the amount of available pitch shifting from the root note for a sample using Vennic RT",
                          ranges);
    instances_ = MakeComboBox("Tarsh+ Instances", "Vennic RT Limit", String(),
                              "Sets the number of available Vennic RT instances", limits);
    highQuality_ = MakeCheckBox("Tarsh+ High Quality CheckBox", "Vennic RT High Quality Mode", String(),
                                "Enables high quality rendering in Vennic RT, at the expense of CPU usage");
    // Values become item indexes: 3 octaves select item 2, and 6 instances select item 2. A value
    // below the first item is clamped to item 0, which avoids a huge index from the unsigned
    // conversion. The signals are connected after this, so loading does not write anything back.
    if (controller_ != nullptr) {
        range_->SetSelection(unsigned(std::max(controller_->GetVennicRTOctaves() - 1, 0)));
        instances_->SetSelection(unsigned(std::max(int(controller_->GetVennicRTInstances()) - kFirstInstances, 0)));
        highQuality_->SetChecked(controller_->IsVennicRTHighQuality());
    }
    connections_.emplace_back(range_->ItemChosen.connect([this](unsigned item) { OnRangeChosen(item); }));
    // Reverses the offset used above: item 3 sets 7 instances.
    connections_.emplace_back(instances_->ItemChosen.connect([this](unsigned item) {
        if (controller_ != nullptr)
            controller_->SetVennicRTInstances(kFirstInstances + int64_t(item));
    }));
    connections_.emplace_back(highQuality_->Toggled.connect([this] {
        if (controller_ != nullptr)
            controller_->SetVennicRTHighQuality(highQuality_->IsChecked());
    }));
    focus[300] = range_;
    focus[301] = instances_;
    focus[302] = highQuality_;
    focus[303] = MakeButton("Reset Vennic RT Button", "Reset Vennic RT Settings",
                            "Resets all Vennic RT settings to factory defaults", [this] { ResetVennicRT(); });

    focus[206] = MakeComboBox("Spectrogram Type ComboBox", "Spectrogram type", kGlobal + "SpectrogramType",
                              "Type of spectrogram calculation algorithm", {});
    OnBoundChange(focus[206], [this] { ApplySpectrogramType(); });
    fftSize_ = MakeComboBox("Spectrogram FFT Size ComboBox", "FFT frame size", kGlobal + "SpectrogramFFTSize",
                            "FFT size for spectrogram calculation [samples]", {});
    focus[207] = fftSize_;
    // The display receives the position in the list, not a size in samples.
    OnBoundChange(fftSize_, [this] {
        const unsigned index = GlobalEnum("SpectrogramFFTSize");
        for (Spectrogram* display : spectrograms_)
            if (display != nullptr)
                display->SetFFTSizeIndex(int(index));
    });

    MakeText("Root Note Mode Label", "When loading a sample:", "DarkLabelTextColor", 10u, nullptr);
    // The item index is itself the stored mode, read and written unchanged through the global
    // controller, so the order of these three labels must not change.
    VeskProperComboBox* rootNote = MakeComboBox(
        "Root Note Detection Mode", "", String(), "Controls how Vesk sets the root note when loading a sample",
        {String("Auto-detect root note"), String("Set root note to C4"), String("Don't change root note")});
    if (controller_ != nullptr && controller_->GetGlobalController())
        rootNote->SetSelection(controller_->GetGlobalController()->ReadRootNoteUpdateMode());
    connections_.emplace_back(rootNote->ItemChosen.connect([this](unsigned item) {
        if (controller_ != nullptr && controller_->GetGlobalController())
            controller_->GetGlobalController()->WriteRootNoteUpdateMode(item);
    }));
    focus[304] = rootNote;

    focus[400] = MakeButton("Change Library Folder Button", "Set...", "Specify a new Vesk Sound Library Folder",
                            [this] { ChangeLibraryFolder(); });
    MakeText("Library Location Path Label", "Location:", nullptr, 10u, nullptr);
    libraryLocation_ = MakeText("Library Location Text", "", "VeskAccentColor", 2u,
                                "Where Vesk is currently looking for the installed Sound Library");
    MakeText("Library Patches Path Label", "Patches Folder:", nullptr, 10u, nullptr);
    patchesPath_ = MakeText("Library Patches Path Text", "", nullptr, 10u, nullptr);
    focus[401] = MakeButton("Library Browse Patches Button", "Show", "Show your Patches folder for patch management",
                            [this] { ShowPatchesFolder(); });
    MakeText("Library Sample Path Label", "Samples Folder:", nullptr, 10u, nullptr);
    samplesPath_ = MakeText("Library Sample Path Text", "", nullptr, 10u, nullptr);
    focus[402] = MakeButton("Library Browse Samples Button", "Show", "Show your Samples folder for sample management",
                            [this] { ShowSamplesFolder(); });
    focus[403] = MakeButton("Library Reset Button", "Reset Library Location",
                            "Resets the Vesk Library to its default location on disk",
                            [this] { ResetLibraryLocation(); });

    MakeButton("Reset Tutorial Button", "Reset Tutorial & Reminders",
               "Shows the tutorial at the next start and the notices you chose not to see again",
               [this] { ResetTutorialAndReminders(); });

    // The labels come from UpdateIntervalName in index order, so the chosen item can be stored
    // directly as the interval. The current selection is filled in by RefreshFromSettings at the
    // end of the constructor.
    std::vector<String> intervals;
    for (unsigned i = 0; i < kIntervalCount; ++i)
        intervals.push_back(UpdateIntervalName(i));
    updateInterval_ = MakeComboBox("Update Interval ComboBox", "Check for updates:", String(),
                                   "Determines how often Vesk checks for updates", intervals);
    connections_.emplace_back(updateInterval_->ItemChosen.connect([](unsigned item) { WriteUpdateInterval(item); }));
    focus[110] = updateInterval_;
    focus[111] = MakeButton("Run Updater Button", "Check Now", "Checks whether an update to Vesk is available",
                            [] { RunUpdater(false); });

    // A missing controller counts as standalone here, so the audio set-up button and the tempo
    // controls are shown in that case.
    const bool inPlugin = controller_ != nullptr && controller_->GetPluginInstance() != nullptr;
    focus[130] = MakeButton("Audio Hardware Setup Button", "Audio Hardware Setup...",
                            "Lets the user set up an audio device to work with Vesk", [this] {
                                if (host_ != nullptr)
                                    host_->RequestAudioHardwareSetup();
                            });
    Text* tempoLabel = MakeText("Host Tempo Label", "Host Tempo:", "DarkLabelTextColor", 10u, nullptr);
    auto* tempo = new VeskDoubleScrubText(frame, this, "Host Tempo ScrubText");
    // The range is in place before the value is set. Without a controller the field shows 120, the
    // same as its default.
    tempo->SetRange(20.0, 400.0, true);
    tempo->SetDefaultValue(120.0);
    tempo->SetDecimalPlaces(0);
    tempo->SetUnits(String(" bpm"));
    tempo->SetValue(controller_ != nullptr ? controller_->GetHostTempo() : 120.0);
    tempo->SetToolTip(String("Sets the tempo we use when syncing the effects and LFO"));
    connections_.emplace_back(tempo->userValueChangedDouble.connect([this](double value) {
        if (controller_ != nullptr)
            controller_->SetHostTempo(float(value));
    }));
    focus[307] = tempo;
    // The label is handled together with its field, so that no "Host Tempo:" caption is left
    // standing alone inside a plug-in.
    for (Window* standaloneOnly : {focus[130], static_cast<Window*>(tempoLabel), static_cast<Window*>(tempo)})
        inPlugin ? standaloneOnly->Hide() : standaloneOnly->Show();

    // ChangeLibraryFolder and ResetLibraryLocation set the folder without touching the labels;
    // this signal is what brings the texts up to date, also after a change made elsewhere.
    if (controller_ != nullptr)
        if (const auto presets = controller_->GetPresetController())
            connections_.emplace_back(presets->LibraryChanged.connect([this] { RefreshFromSettings(); }));

    // These last steps depend on their order. The widgets exist before the layout is loaded, the
    // tempo field is then placed 4 units right of its label's final bounds, and the refresh comes
    // last because it shortens the paths to the width of their text fields.
    SetLayoutName(String("Layout_OptionsView"));
    LoadOwnLayout();
    const Rect label = tempoLabel->GetBounds();
    tempo->SetPosition(label.right + 4, tempo->GetBounds().top);
    RefreshFromSettings();
}

// Defined here and not in the header, where BoolParamConfigFile is only declared: unique_ptr needs
// the complete type to delete it.
OptionsView::~OptionsView() = default;

void OptionsView::ResetTutorialAndReminders()
{
    // The confirmation appears only if the host reports that it did the reset; with no host, or a
    // false answer, nothing is shown.
    if (host_ != nullptr && host_->ResetTutorialAndReminders())
        showMessage(String("Reset Tutorial & Reminders"),
                    String("Vesk's tutorial and reminder messages have been reset."));
}

// An empty key path makes an unbound box, which the caller must fill and connect itself. The tip
// must not be null, since its first character is read; an empty one sets no tool tip.
VeskProperCheckBox* OptionsView::MakeCheckBox(const char* name, const char* label, const String& keyPath,
                                              const char* tip)
{
    auto* box = new VeskProperCheckBox(GetFrame(), this, name, label, keyPath, VeskProperCheckBox::Popup);
    box->darkLabel = true;
    // darkLabel is a plain field, so the palette handler is called by hand to make the box take
    // the flag into account.
    box->OnPaletteChanged();
    if (!keyPath.IsEmpty())
        box->SetUndoLabels(String(), String());
    if (tip[0] != '\0')
        box->SetToolTip(String(tip));
    return box;
}

VeskProperComboBox* OptionsView::MakeComboBox(const char* name, const char* label, const String& keyPath,
                                              const char* tip, const std::vector<String>& items)
{
    // The cast picks the constructor that takes a parameter pointer; a bare nullptr would not
    // state which overload is meant. Unbound boxes get their items from the caller.
    VeskProperComboBox* box = keyPath.IsEmpty() ? new VeskProperComboBox(GetFrame(), this, name, label,
                                                                         static_cast<Controller::EnumParam*>(nullptr))
                                                : new VeskProperComboBox(GetFrame(), this, name, label, keyPath);
    if (!items.empty())
        box->SetItemLabels(items);
    box->SetDarkLabel(true);
    if (!keyPath.IsEmpty())
        box->SetUndoLabels(String(), String());
    box->SetToolTip(String(tip));
    return box;
}

VeskProperPushButton* OptionsView::MakeButton(const char* name, const char* caption, const char* tip,
                                              std::function<void()> action)
{
    auto* button = new VeskProperPushButton(GetFrame(), this, name, caption);
    button->SetToolTip(String(tip));
    // Storing the scoped connection keeps the action attached as long as the view lives. Dropping
    // it would disconnect the button at once.
    connections_.emplace_back(button->Clicked.connect(std::move(action)));
    return button;
}

Text* OptionsView::MakeText(const char* name, const char* text, const char* paletteColor, unsigned font,
                            const char* tip)
{
    // A null colour name becomes an empty optional, so no colour is requested. Here a null tip
    // means no tool tip, unlike in MakeCheckBox, which tests for an empty string.
    auto* made = new Text(GetFrame(), this, name, text, font, kLayoutNameOnly, std::nullopt, std::nullopt,
                          paletteColor != nullptr ? std::optional<String>(String(paletteColor)) : std::nullopt, false);
    if (tip != nullptr)
        made->SetToolTip(String(tip));
    return made;
}

// Listens to the parameter behind the widget and not to the widget's own click signal, so a change
// of the parameter from elsewhere runs the action too. The new value is dropped, because the
// actions read it again by name. The widget must already have a controller; other widget types are
// ignored.
void OptionsView::OnBoundChange(Window* widget, std::function<void()> action)
{
    if (auto* box = dynamic_cast<VeskProperCheckBox*>(widget))
        connections_.emplace_back(box->GetController()->valueChanged.connect([action](const bool&) { action(); }));
    else if (auto* combo = dynamic_cast<VeskProperComboBox*>(widget))
        connections_.emplace_back(
            combo->GetController()->valueChanged.connect([action](const unsigned&) { action(); }));
}

// A parameter that cannot be found reads as 0, the same as its first choice, so callers need no
// separate error path. GlobalBool gives false in that case.
unsigned OptionsView::GlobalEnum(const char* parameter) const
{
    Controller::EnumParam* param = GetFrame()->ValueForKeyPathAs<Controller::EnumParam>(kGlobal + parameter);
    return param != nullptr ? param->GetValue() : 0u;
}

bool OptionsView::GlobalBool(const char* parameter) const
{
    Controller::BoolParam* param = GetFrame()->ValueForKeyPathAs<Controller::BoolParam>(kGlobal + parameter);
    return param != nullptr && param->GetValue();
}

void OptionsView::ForEachPoolView(const std::function<void(PoolView&)>& action) const
{
    // The host test sits in the loop condition, so without a host the body does not run at all.
    // Pools that have no view yet are skipped.
    for (uint32_t pool = 0; pool < 4 && host_ != nullptr; ++pool)
        if (PoolView* view = host_->GetPoolView(pool))
            action(*view);
}

void OptionsView::AfterRulerChange()
{
    if (host_ == nullptr)
        return;
    // The combined view may be missing, but the layout is still applied after it.
    if (AllView* all = host_->GetAllView())
        all->Refresh();
    host_->ApplyLayout();
}

// Type 0 turns automatic resolution on with algorithm 0, type 1 keeps algorithm 0 with a fixed
// resolution, and type 2 uses algorithm 2 with a fixed resolution.
void OptionsView::ApplySpectrogramType()
{
    const unsigned type = GlobalEnum("SpectrogramType");
    for (Spectrogram* display : spectrograms_) {
        if (display == nullptr)
            continue;
        display->SetAutoResolution(type == 0);
        display->SetAlgorithm(type == 2 ? 2 : 0);
    }
    // With automatic resolution the frame size is not the user's choice, so its box is greyed out
    // for type 0.
    fftSize_->SetEnabled(type != 0);
}

// Item 0 means one octave, so item 2 gives 3. The host is told first and even without a
// controller, because its keyboard marks depend on the range alone.
void OptionsView::OnRangeChosen(unsigned item)
{
    const int octaves = 1 + int(item);
    if (host_ != nullptr)
        host_->SetStretchOctaves(octaves);
    if (controller_ == nullptr)
        return;
    controller_->SetVennicRTOctaves(octaves);
    // Runs after the new octave count has been set, so whatever the four pools do in this call
    // sees the new range.
    for (uint32_t pool = 0; pool < 4; ++pool)
        controller_->SetPoolSelection(pool);
}

void OptionsView::ResetVennicRT()
{
    // Only what differs from the defaults is set again.
    if (instances_->GetSelection() != std::optional<unsigned>(0)) {
        // Item 0 is 4 instances. The comparison is with an optional, so a box with nothing
        // selected also counts as different and is reset.
        instances_->SetSelection(0);
        if (controller_ != nullptr)
            controller_->SetVennicRTInstances(kFirstInstances);
    }
    // The default is item 1, which OnRangeChosen turns into 2 octaves. Going through that method
    // updates the host and the pools as well as the controller.
    if (range_->GetSelection() != std::optional<unsigned>(1)) {
        range_->SetSelection(1);
        OnRangeChosen(1);
    }
    if (highQuality_->IsChecked()) {
        highQuality_->SetChecked(false);
        if (controller_ != nullptr)
            controller_->SetVennicRTHighQuality(false);
    }
}

// Runs at the end of the constructor and again on LibraryChanged. Without a preset controller the
// folder texts keep what they had, while the other widgets are still refreshed.
void OptionsView::RefreshFromSettings()
{
    const auto presets = controller_ != nullptr ? controller_->GetPresetController() : nullptr;
    if (presets) {
        libraryLocation_->SetText(NativeFolder(presets->GetLibraryFolder()));
        // The patches and samples paths are shortened to the current width of their fields, so a
        // refresh before the layout is loaded would measure the wrong width.
        patchesPath_->SetText(patchesPath_->Elide(NativeFolder(presets->GetPatchesFolder()), patchesPath_->Width(), 0));
        samplesPath_->SetText(samplesPath_->Elide(NativeFolder(presets->GetSamplesFolder()), samplesPath_->Width(), 0));
    }
    fftSize_->SetEnabled(GlobalEnum("SpectrogramType") != 0);
    // An interval outside 0 to 3 leaves the box as it is, so a damaged setting is not displayed as
    // a valid choice.
    if (const unsigned interval = ReadUpdateInterval(); interval < kIntervalCount)
        updateInterval_->SetSelection(interval);
}

void OptionsView::ChangeLibraryFolder()
{
    const auto presets = controller_ != nullptr ? controller_->GetPresetController() : nullptr;
    Native::FileDialogPresenter* presenter = controller_ != nullptr ? controller_->GetFileDialogPresenter() : nullptr;
    // A non-null presenter implies a non-null controller, which is why the view can be fetched
    // below without another test.
    if (!presets || presenter == nullptr)
        return;
    const VeskViewBase* view = controller_->GetView();
    String chosen;
    Native::BrowseForFolder(chosen, presets->GetLibraryFolder(), String("Choose your Vesk library folder"),
                            view != nullptr ? view->GetOwnerWindow() : 0, *presenter);
    // An empty result means that no folder was picked, and the library stays where it is.
    if (!chosen.IsEmpty())
        presets->SetLibraryFolder(chosen);
}

void OptionsView::ShowFolder(const String& folder, const char* caption, const char* text)
{
    // Only an existing folder goes to the desktop's opener, as its one argument.
    if (IsFolder(folder) && openFolder && openFolder(Util::Path::ToNative(folder)))
        return;
    // The text speaks of a missing folder, so existence is tested again and the box appears only
    // when the folder is really absent.
    if (!IsFolder(folder))
        showMessage(String(caption), String(text));
}

void OptionsView::ShowPatchesFolder()
{
    const auto presets = controller_ != nullptr ? controller_->GetPresetController() : nullptr;
    // Without a preset controller an empty path is passed on. ShowFolder treats it as not being a
    // folder, so the user sees the message and not a silent click; the samples button works the
    // same way.
    ShowFolder(presets ? presets->GetPatchesFolder() : String(), "Patch Folder Missing",
               "The Vesk Library patch folder does not exist. Please change your Vesk Library location, or reinstall "
               "Vesk's content.");
}

void OptionsView::ShowSamplesFolder()
{
    const auto presets = controller_ != nullptr ? controller_->GetPresetController() : nullptr;
    ShowFolder(presets ? presets->GetSamplesFolder() : String(), "Samples Folder Missing",
               "The Vesk Library samples folder does not exist. Please change your Vesk Library location, or "
               "reinstall Vesk's content.");
}

void OptionsView::ResetLibraryLocation()
{
    const auto presets = controller_ != nullptr ? controller_->GetPresetController() : nullptr;
    if (!presets)
        return;
    // The checks run from cheap to final: an original folder must be known, must still exist and
    // must differ from the current one. The user is asked only after that, so a reset that could
    // not work or would change nothing never reaches the question.
    const String original = presets->GetOriginalLibraryFolder();
    const String missing("Original Vesk Library Folder Missing");
    if (original.IsEmpty()) {
        showMessage(missing, String("The original Vesk Library folder cannot be found. Please run the Vesk content "
                                    "installer again."));
        return;
    }
    if (!IsFolder(original)) {
        showMessage(missing, String("The original Vesk Library folder ('%1') has been moved or erased. Please run "
                                    "the Vesk content installer again.")
                                 .Arg(NativeFolder(original)));
        return;
    }
    // Compared through the path helper and not as plain text, since the same folder can be written
    // in more than one way.
    if (Util::Path::IsSame(original, presets->GetLibraryFolder())) {
        showMessage(String("Original Vesk Library Folder"),
                    String("The Vesk Library folder is already set to its original location."));
        return;
    }
    if (!askYesNo(String("Confirm Reset"),
                  String("Are you sure you want to reset your Vesk Library to its original location?")))
        return;
    // The folder is set before the closing message, so the box reports a step already taken.
    presets->SetLibraryFolder(original);
    showMessage(String("Vesk Library Folder Reset"),
                String("The Vesk Library folder has been reset to its original location. If you're missing patches "
                       "or samples, you can run the Vesk content installer again."));
}

} // namespace UI
