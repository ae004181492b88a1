#pragma once

#include "vesk/panels/VeskPopupWindow.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Controller {
class BoolParamConfigFile;
}

namespace UI {

class AllView;
class MultiText;
class PoolView;
class Spectrogram;
class Text;
class VeskDoubleScrubText;
class VeskProperCheckBox;
class VeskProperComboBox;
class VeskProperPushButton;

// What the options page asks of the editor's root view.
class OptionsViewHost {
public:
    virtual void SetToolTipsEnabled(bool enabled) = 0;
    // Pools 0-3; null while a pool has no view.
    virtual PoolView* GetPoolView(uint32_t pool) const = 0;
    virtual AllView* GetAllView() const = 0;
    virtual void ApplyLayout() = 0;
    // The piano keyboard marks root +/- 12 x octaves.
    virtual void SetStretchOctaves(int octaves) = 0;
    virtual void RequestAudioHardwareSetup() = 0;
    // Brings back the tutorial at start and every notice the user switched off; false, having
    // changed nothing, while the content notices are not built.
    virtual bool ResetTutorialAndReminders() = 0;

protected:
    ~OptionsViewHost() = default;
};

// The updater's settings ("SOFTWARE\Tolvane\Updater"), opened for each call.
unsigned ReadUpdateInterval();
// 0 for anything above 3.
void WriteUpdateInterval(unsigned interval);
String UpdateIntervalName(unsigned interval);
// Starts "UpdaterPath" (unset: tolvane-updater beside the program, else, for the standalone in its
// build folder, in the build tree's updater folder) with "-silent" or with no argument, without a
// shell and without waiting; only an absolute path to a regular executable that neither group nor
// others may write. A program not found or not trusted is told on standard error.
bool RunUpdater(bool silent);
// The same check on a path, for the updater's start.
bool IsTrustedUpdaterProgram(const String& path);

// The editor's options popup (popup 0): tool tips, rulers, selections and root notes on sample
// load, the unsaved-patch prompt, the analytics switch, the real-time stretch limits, the
// spectrogram calculation, the library folders, the update check, window layout reset and, in
// the standalone program, audio set-up and tempo. Most options are the global element's
// parameters; the page keeps no values of its own. UI thread only.
class OptionsView : public VeskPopupWindow {
public:
    static constexpr uint32_t kPopupIndex = 0;

    OptionsView(Frame* frame, Window* parent, const String& name, OptionsViewHost* host, VeskController* controller);
    ~OptionsView() override;

    void RefreshFromSettings();

    // Message boxes and the folder opener, replaceable for tests.
    std::function<void(const String& caption, const String& text)> showMessage;
    std::function<bool(const String& caption, const String& text)> askYesNo;
    // False when the folder could not be opened.
    std::function<bool(const String& folder)> openFolder;

    VeskProperComboBox* GetUpdateInterval() const { return updateInterval_; }
    VeskProperComboBox* GetRange() const { return range_; }
    VeskProperComboBox* GetInstances() const { return instances_; }
    VeskProperCheckBox* GetHighQuality() const { return highQuality_; }
    VeskProperComboBox* GetFFTSize() const { return fftSize_; }
    Controller::BoolParamConfigFile& GetAnalytics() const { return *analytics_; }

    void OnRangeChosen(unsigned item);
    void ResetVennicRT();
    void ChangeLibraryFolder();
    void ShowPatchesFolder();
    void ShowSamplesFolder();
    void ResetLibraryLocation();
    void ResetTutorialAndReminders();

private:
    VeskProperCheckBox* MakeCheckBox(const char* name, const char* label, const String& keyPath, const char* tip);
    VeskProperComboBox* MakeComboBox(const char* name, const char* label, const String& keyPath, const char* tip,
                                     const std::vector<String>& items);
    VeskProperPushButton* MakeButton(const char* name, const char* caption, const char* tip,
                                     std::function<void()> action);
    Text* MakeText(const char* name, const char* text, const char* paletteColor, unsigned font, const char* tip);
    void OnBoundChange(Window* widget, std::function<void()> action);
    void ForEachPoolView(const std::function<void(PoolView&)>& action) const;
    void AfterRulerChange();
    void ApplySpectrogramType();
    void ShowFolder(const String& folder, const char* caption, const char* text);
    unsigned GlobalEnum(const char* parameter) const;
    bool GlobalBool(const char* parameter) const;

    OptionsViewHost* host_;
    VeskController* controller_;
    std::unique_ptr<Controller::BoolParamConfigFile> analytics_;
    std::array<Spectrogram*, 4> spectrograms_ {};
    VeskProperComboBox* updateInterval_ = nullptr;
    VeskProperComboBox* range_ = nullptr;
    VeskProperComboBox* instances_ = nullptr;
    VeskProperCheckBox* highQuality_ = nullptr;
    VeskProperComboBox* fftSize_ = nullptr;
    Text* libraryLocation_ = nullptr;
    Text* patchesPath_ = nullptr;
    Text* samplesPath_ = nullptr;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
