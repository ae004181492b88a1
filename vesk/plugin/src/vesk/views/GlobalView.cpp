/*
 * Builds the editor's top strip in one long constructor, then keeps it in step with the
 * controllers through signals. A button click goes to a handler or straight to a controller. The
 * handlers work on the preset controller and the popup manager, whose signals then update the
 * patch strip, the toggles and the undo buttons. The connections sit in one list, which the
 * destructor empties before it frees any control. The preset, global and undo controllers and the
 * popup manager may be null and are tested for it, while the vesk controller must exist.
 */
#include "vesk/views/GlobalView.h"

#include "vesk/controllers/PianoController.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/StereoLevelMeterView.h"
#include "vesk/modulation/VeskModButtonGroup.h"
#include "vesk/panels/PopupManager.h"
#include "vesk/panels/PresetDialog.h"
#include "vesk/panels/SavePreset.h"
#include "vesk/panels/VeskPresetControl.h"
#include "vesk/synth/Global.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/IconButtons.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"
#include "vesk/widgets/VeskScrubText.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"
#include "ui/core/PlatformSupportFactory.h"

#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"

#include <any>
#include <cmath>

namespace UI {

namespace {

constexpr const char* kSynthPrefix = "dsp.Vesk Element.";
constexpr const char* kBackground = "UI/png/Skin/Backgrounds/global_background.png";
constexpr unsigned kFont = 10;
// Side of the top left square that OnDoubleClick tests, so x and y may run from 0 to 39.
constexpr int kCorner = 40;
constexpr int kIconStop = 1;
constexpr int kIconExclamation = 2;
constexpr int kMirrorLogScaling = 7;

// Finds a parameter by key path. The pointer form of any_cast returns null instead of throwing, so
// a path that yields nothing and one that yields another type both end as nullptr. The stored type
// must be exactly T*: a pointer to a base or derived class does not match.
template <typename T> T* Resolve(Frame* frame, const String& keyPath)
{
    const std::any found = frame->ResolveKeyPath(keyPath);
    T* const* param = std::any_cast<T*>(&found);
    return param ? *param : nullptr;
}

} // namespace

GlobalView::GlobalView(Frame* frame, Window* parent, VeskController* controller, PopupManager* popups)
    : Window(frame, parent, String("GlobalView")), controller_(controller), popups_(popups)
{
    global_ = controller_->GetGlobalController();
    // From here on the controller can reach this view although most children are still null.
    // suspended_ stays true until the layout is loaded, so a Refresh that arrives before then does
    // nothing.
    if (global_)
        global_->SetView(this);
    presets_ = controller_->GetPresetController();
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();

    background_ = new StretchableBitmap(frame, this, String("Background Bitmap"), String(kBackground), 650, 2, 2, 2,
                                        kLayoutHidden);
    if (presets_)
        presets_->Initialize();

    voiceMode_ = std::make_unique<VeskModButtonGroup>(
        frame, this, String("Voice Mode Buttons"), nullptr,
        Resolve<Controller::EnumParam>(frame, String(kSynthPrefix) + "Poly_Mode"));
    // The group reports its changes as labels, and PushUndoState hands them to the undo stack with
    // this view as the sender.
    voiceMode_->undoPrefix = String("Voice Mode");
    connections_.emplace_back(voiceMode_->UndoLabel.connect([this](const String& label) { PushUndoState(label); }));

    const std::optional<uint32_t> readout = GetPaletteColor(String("VeskReadoutColor"));
    // The alpha sits in the top byte: 0xC0FFFFFF gives 0xC0. Without the palette entry the text is
    // fully opaque.
    const uint8_t readoutAlpha = readout ? uint8_t(*readout >> 24) : 0xFF;
    const auto label = [&](const char* name, const char* text, std::optional<uint32_t> colour) {
        auto* made = new Text(frame, this, String(name), String(text), kFont, kLayoutFull, std::nullopt, colour,
                              std::nullopt, false);
        return made;
    };
    voiceModeLabel_ = label("Voice Mode Label", "Voice Mode", std::nullopt);
    voicesLabel_ = label("Voices Scrub Label", "Voices:", std::nullopt);
    connections_.emplace_back(voicesLabel_->clicked.connect([this] { ShowPopup(kVennicRTPopup); }));
    activityLabel_ = label("Voice Activity Label", "[%1]", readout);
    activityLabel_->SetAlpha(readoutAlpha);
    // Takes voicesLabel_ as an argument, so the label has to be built first.
    voicesScrub_ = new VeskScrubText(frame, this, String("Num Voices Scrub"), String(kSynthPrefix) + "Poly_Num_Voices",
                                     String(), voicesLabel_);
    // ids_ is keyed by the number, so the order in which the controls are built here has no effect
    // on the order in which they are listed.
    ids_[303] = voicesScrub_;
    voicesScrub_->DragSensitivity() = 0.07f;
    voicesScrub_->SetDecimals(0);
    voicesScrub_->fontId = int(kFont);
    connections_.emplace_back(voicesScrub_->valueChanged.connect([this](float) { UpdateVoicesLabel(); }));
    if (element)
        connections_.emplace_back(
            element->GetTimeStretchSettingsChangedSignal().connect([this] { UpdateVoicesLabel(); }));
    UpdateVoicesLabel();

    options_ = new VeskIconRadioButton(frame, this, String("Options Button"));
    help_ = new VeskIconRadioButton(frame, this, String("Help Button"));
    ids_[100] = options_;
    ids_[101] = help_;
    // The click only toggles the popup. The button is lit or cleared by the manager's signal
    // below, so it follows the popup however the manager came to open or close it.
    connections_.emplace_back(options_->Clicked.connect([this] { TogglePopup(kOptionsPopup); }));
    connections_.emplace_back(help_->Clicked.connect([this] { TogglePopup(kHelpPopup); }));
    if (popups_) {
        connections_.emplace_back(popups_->Popup0Changed.connect([this](bool on) { options_->SetSelected(on); }));
        connections_.emplace_back(popups_->Popup1Changed.connect([this](bool on) { help_->SetSelected(on); }));
    }
    options_->SetSelected(false);
    help_->SetSelected(false);

    undo_ = new PixmapButton(frame, this, String("Undo Button"));
    ids_[300] = undo_;
    // The text colour is made opaque and the palette's alpha goes to SetAlpha instead: 0xC0FFFFFF
    // becomes 0xFFFFFFFF with an alpha of 0xC0. Without a palette entry no colour is passed.
    undoLabel_ = label("Undo Label", "Undo", readout ? std::optional<uint32_t>(*readout | 0xFF000000u) : std::nullopt);
    undoLabel_->SetAlpha(readoutAlpha);
    redo_ = new PixmapButton(frame, this, String("Redo Button"));
    ids_[301] = redo_;
    redoLabel_ = label("Redo Label", "Redo", readout ? std::optional<uint32_t>(*readout | 0xFF000000u) : std::nullopt);
    redoLabel_->SetAlpha(readoutAlpha);
    const std::shared_ptr<UndoRedoController> undoRedo = controller_->GetUndoRedoController();
    // The undo and redo lambdas hold the shared pointer and not this view, so the undo controller
    // lives at least as long as the connected slots.
    connections_.emplace_back(undo_->Clicked.connect([undoRedo] {
        if (undoRedo)
            undoRedo->Undo();
    }));
    connections_.emplace_back(redo_->Clicked.connect([undoRedo] {
        if (undoRedo)
            undoRedo->Redo();
    }));
    if (undoRedo)
        connections_.emplace_back(undoRedo->HistoryChanged.connect([this] { UpdateUndoRedo(); }));

    presetControl_ = new VeskPresetControl(frame, this, String("Preset Control"));
    ids_[200] = presetControl_->GetPresetButton();
    ids_[201] = presetControl_->GetPreviousButton();
    ids_[202] = presetControl_->GetNextButton();
    connections_.emplace_back(presetControl_->PresetButtonClicked.connect([this] { OnPresetStripClicked(); }));
    if (popups_)
        connections_.emplace_back(
            popups_->Popup12Changed.connect([this](bool shown) { OnPatchBrowserPopupShown(shown); }));
    connections_.emplace_back(presetControl_->NextClicked.connect([this] { OnNextPatch(); }));
    connections_.emplace_back(presetControl_->PreviousClicked.connect([this] { OnPreviousPatch(); }));

    // An id of -1 keeps Update and Random out of ids_, so they are not listed among the identified
    // windows.
    new_ = MakePushButton("Preset New Button", "New", 251);
    save_ = MakePushButton("Preset Save Button", "Save", 250);
    update_ = MakePushButton("Preset Update Button", "Update", -1);
    random_ = MakePushButton("Random Preset Button", "Random", -1);
    connections_.emplace_back(new_->Clicked.connect([this] { OnNewPatch(); }));
    connections_.emplace_back(save_->Clicked.connect([this] { OnSavePatch(); }));
    connections_.emplace_back(update_->Clicked.connect([this] { OnUpdatePatch(); }));
    connections_.emplace_back(random_->Clicked.connect([this] { OnRandomPatch(); }));

    // Created as a child of this view's parent, so its position is in the parent's coordinates and
    // not in the strip's.
    browser_ = new PresetDialog(frame, parent, controller_);
    browser_->SetPosition(144, 33);
    if (popups_)
        popups_->RegisterPopup(int(kPatchBrowserPopup), browser_);
    if (presets_)
        connections_.emplace_back(presets_->PresetChanged.connect([this] { OnPresetChanged(); }));
    // The strip is filled by hand once, without waiting for the first signal. presetControl_ must
    // exist by now, as UpdatePresetStrip uses it.
    OnPresetChanged();

    saveDialog_ = new SavePreset(frame, parent, controller_);
    if (popups_)
        popups_->RegisterPopup(int(kSavePopup), saveDialog_);
    connections_.emplace_back(saveDialog_->Saved.connect([this] { OnPatchSaved(); }));
    connections_.emplace_back(saveDialog_->Cancelled.connect([this] { ClosePopup(kSavePopup); }));
    // Placed in frame coordinates: the root view need not sit at the frame's origin.
    if (Window* root = saveDialog_->GetParent()) {
        // With the root at (10, 20) the dialog goes to left 200 and top 31, which is (210, 51) in
        // the frame. The first call keeps the top, and the second keeps the left that the first
        // one set.
        const Point origin = root->GetAbsolutePosition();
        saveDialog_->SetPosition(210 - origin.x, saveDialog_->GetBounds().top);
        saveDialog_->SetPosition(saveDialog_->GetBounds().left, 51 - origin.y);
    }

    panic_ = new PixmapButton(frame, this, String("MIDI Panic Button"));
    ids_[120] = panic_;
    connections_.emplace_back(panic_->Clicked.connect([this] { controller_->KillAllVoices(); }));

    Controller::BoolParam* learn = Resolve<Controller::BoolParam>(frame, String(kSynthPrefix) + "MIDI_Learn_Enabled");
    midiCC_ = new VeskProperOnOffButton(frame, this, String("MIDI CC Mode Button"), String(), 8, learn);
    if (learn) {
        connections_.emplace_back(learn->valueChanged.connect([this](const bool& on) {
            if (global_)
                global_->SetMIDILearnEnabled(on);
        }));
        // Emits the signal with the current value, so the global controller learns the initial
        // state without waiting for a change. It has to come after the connect above, or this
        // view's slot would miss it. Other slots on the signal run as well.
        learn->valueChanged(learn->GetValue());
    }

    gain_ = new VeskKnob(frame, this, String("Gain Knob"), String("Gain"), String("dsp.Global Element.Global_Gain"),
                         VeskKnob::Small, VeskKnob::Below, false, VeskKnob::Numeric, 1, 0);
    ids_[401] = gain_;
    gain_->SetReadoutLeftAligned(false);
    gain_->SetScaleType(kMirrorLogScaling);
    gain_->SetNotchType(VeskKnob::GainNormal);
    gain_->SetShowPlusSign(true);
    gain_->SetUnits(String(" dB"));
    gain_->SetMinusInfinityAtMinimum(true);

    const std::shared_ptr<DSP::Vesk::Global> globalElement = controller_->GetGlobalElement();
    // The meter takes a bare pointer to the result, null when there is no global element, and has
    // no share in its ownership.
    meter_ = new StereoLevelMeterView(frame, this, String("Level Meter"),
                                      globalElement ? globalElement->GetMeterResult().get() : nullptr,
                                      GetImageResource(String(StereoLevelMeterView::kBackgroundImage)),
                                      GetImageResource(String(StereoLevelMeterView::kLitImage)));
    meter_->SetLayoutMode(kLayoutFull);

    // The strip takes the size of its background image; with no image it keeps the size it had.
    if (const std::shared_ptr<DIBits> image = GetImageResource(String(kBackground))) {
        SetBounds(GetBounds().left, GetBounds().top, image->Width(), image->Height());
        SetHeight(image->Height());
    }
    SetLayoutMode(kLayoutOwnFile);
    SetLayoutName(String("Layout_Global"));
    // The layout adds children of its own, such as the meter's plate and the Glide and Intensity
    // knobs, so the lookups by name below must come after it.
    LoadOwnLayout();
    // The layout adds the meter's plate after the meter: put it under the meter, or it hides it.
    if (Window* plate = GetChild(String("Meter Background")))
        plate->SendToBack(meter_);
    for (const char* name : {"Glide", "Intensity", "Gain Knob"}) {
        // A name that is missing or is not a knob gives null and is skipped. The offset is a plain
        // field, so OnBoundsChanged is called to make the knob place its label again.
        if (auto* knob = dynamic_cast<VeskKnob*>(GetChild(String(name)))) {
            knob->labelOffsetX = String(name) == "Glide" ? -2 : -1;
            knob->OnBoundsChanged();
        }
    }
    // Has to be cleared before the next call: UpdateVoiceActivity returns at once while it is set.
    suspended_ = false;
    // The readout's text is a pattern until it is filled: fill it now, not at the first tick.
    UpdateVoiceActivity();
    UpdateUndoRedo();
    // Reads the palette's alpha for disabled text and runs UpdateUndoRedo again, so dimmed
    // captions get that alpha and not the 0x80 they start with.
    OnPaletteChanged();
}

// Takes the view apart in a fixed order. The global controller forgets it first, then the slots
// that capture this are disconnected, and only then are the voice mode group and the meter freed,
// so a signal sent meanwhile finds no slot of a half destroyed view.
GlobalView::~GlobalView()
{
    if (global_)
        global_->SetView(nullptr);
    connections_.clear();
    voiceMode_.reset();
    delete meter_;
    meter_ = nullptr;
}

VeskProperPushButton* GlobalView::MakePushButton(const char* name, const char* caption, int id)
{
    auto* button = new VeskProperPushButton(GetFrame(), this, String(name), String(caption));
    if (id >= 0)
        ids_[id] = button;
    // Worked out once from the size at this moment: a button of 60 by 20 gets {2, 48, 1, 12},
    // across from 2 to 48 and down from 1 to 12. A later resize does not change it.
    captionRects_[button] = Rect {2, button->Width() - 12, 1, button->Height() - 8};
    return button;
}

// A window that MakePushButton did not create has no entry and yields a default Rect.
Rect GlobalView::GetCaptionRect(const Window* button) const
{
    const auto found = captionRects_.find(button);
    return found != captionRects_.end() ? found->second : Rect {};
}

void GlobalView::Refresh()
{
    if (!suspended_)
        UpdateVoicesLabel();
}

void GlobalView::OnBoundsChanged()
{
    if (background_)
        background_->SetBounds(0, 0, Width(), Height());
}

void GlobalView::OnPaletteChanged()
{
    // If the palette has no such entry, the last known alpha stays in use.
    disabledTextAlpha_ = GetPaletteAlpha(String("VeskDisabledTextAlpha")).value_or(disabledTextAlpha_);
    UpdateUndoRedo();
}

// Fires HiddenCornerSignal only with Ctrl, Shift and Alt all held and the pointer inside the
// corner square: (39, 0) counts, (40, 0) does not. It returns false even then, so the double click
// is never reported as handled.
bool GlobalView::OnDoubleClick(const MouseEvent& event)
{
    const bool chord = event.modifiers.Control() && event.modifiers.Shift();
    if (chord && event.modifiers.Alt() && event.position.x >= 0 && event.position.x < kCorner &&
        event.position.y >= 0 && event.position.y < kCorner)
        HiddenCornerSignal();
    return false;
}

void GlobalView::UpdateVoiceActivity()
{
    if (suspended_)
        return;
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    if (!element)
        return;
    const uint32_t active = element->GetActiveVoiceCount();
    // Kept for the view's life like the voice mode's parameter; looked for again until found.
    if (voiceCount_ == nullptr)
        voiceCount_ = Resolve<Controller::FloatParam>(GetFrame(), String(kSynthPrefix) + "Poly_Num_Voices");
    const float value = voiceCount_ ? voiceCount_->GetValue() : 0.0f;
    // A count of 7.6 is rounded to 8; zero, a negative value or a parameter that is not found
    // gives 0. The smaller of the two counts is shown, so 10 active voices with 8 allowed read
    // [8].
    const uint32_t voices = value > 0.0f ? uint32_t(std::lround(value)) : 0u;
    // Every idle step asks; the label's property is set only when the count it shows moves.
    const String shown = String("[%1]").ArgUInt(active < voices ? active : voices);
    if (activityLabel_->GetLabelText() != shown)
        activityLabel_->SetText(shown);
}

void GlobalView::UpdatePresetStrip()
{
    // Without a global controller the patch counts as unmodified.
    presetControl_->UpdatePresetText(presets_, global_ && global_->IsPresetModified());
}

// The label doubles as a link to popup 26. It gets the warning colour, the link cursor and the
// enabled state only while at least one pool is ready; with no pool ready, or no element, it is
// plain readout text. White stands in for a colour the palette lacks.
void GlobalView::UpdateVoicesLabel()
{
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    const bool ready = element && element->CountReadyPools() > 0;
    const char* colour = ready ? "VeskVennicRTWarning" : "VeskReadoutColor";
    voicesLabel_->SetColor(GetPaletteColor(String(colour)).value_or(0xFFFFFFFFu));
    voicesLabel_->SetCursor(Cursor::FromKind(unsigned(ready ? CursorKind::Link : CursorKind::Arrow)), false);
    voicesLabel_->SetEnabled(ready);
}

// Button and caption are separate windows, so both are changed: the button is disabled and its
// caption dimmed. Without an undo controller neither undo nor redo is offered.
void GlobalView::UpdateUndoRedo()
{
    const std::shared_ptr<UndoRedoController> undoRedo = controller_->GetUndoRedoController();
    const bool canUndo = undoRedo && undoRedo->CanUndo();
    const bool canRedo = undoRedo && undoRedo->CanRedo();
    undo_->SetEnabled(canUndo);
    redo_->SetEnabled(canRedo);
    undoLabel_->SetSubtreeAlpha(canUndo ? 255 : disabledTextAlpha_);
    redoLabel_->SetSubtreeAlpha(canRedo ? 255 : disabledTextAlpha_);
}

// The map is walked in key order: 100, 101, 120, 200 and so on up to 401. Save (250) therefore
// comes before New (251), although New is built first.
void GlobalView::AppendIdentifiedWindows(std::vector<Window*>& windows) const
{
    for (const auto& [id, window] : ids_)
        windows.push_back(window);
}

// The right and bottom edges count as inside: with left 144 and right 544, x = 544 is still in.
// The point is compared as it comes, so it must be in the coordinates that the browser's GetBounds
// uses. A hidden browser contains nothing.
bool GlobalView::PatchBrowserContains(const Point& point) const
{
    if (!browser_ || !browser_->IsVisible())
        return false;
    const Rect bounds = browser_->GetBounds();
    return point.x >= bounds.left && point.x <= bounds.left + (bounds.right - bounds.left) && point.y >= bounds.top &&
           point.y <= bounds.top + (bounds.bottom - bounds.top);
}

void GlobalView::PushUndoState(const String& label)
{
    SendAddToUndoStack(this, label);
}

void GlobalView::RefreshBrowser()
{
    if (browser_ && browser_->IsVisible())
        browser_->RefreshView();
}

void GlobalView::Tell(const char* caption, const char* text, int icon) const
{
    // Without a frame the message box gets 0 as its owner window.
    Native::ShowMessageBox(GetFrame() ? GetFrame()->GetNativeWindow() : 0, String(caption), String(text), false, icon);
}

// A null preset controller counts as a missing library too. A caller that gets false may therefore
// use presets_ without a null check, as OnUpdatePatch does.
bool GlobalView::LibraryMissing()
{
    if (presets_ && !presets_->GetLibraryFolder().IsEmpty())
        return false;
    Tell("Library Error", "Please select a valid Vesk Library folder before attempting to save a preset.",
         kIconExclamation);
    return true;
}

void GlobalView::ShowPopup(uint32_t index)
{
    if (popups_)
        popups_->ShowPopup(int(index));
}

void GlobalView::ClosePopup(uint32_t index)
{
    if (popups_)
        popups_->ClosePopup(int(index));
}

void GlobalView::TogglePopup(uint32_t index)
{
    if (popups_)
        popups_->TogglePopup(int(index));
}

bool GlobalView::IsPopupVisible(uint32_t index) const
{
    Window* popup = popups_ ? popups_->GetPopup(int(index)) : nullptr;
    return popup != nullptr && popup->IsVisible();
}

// Asks before changes are lost, but only if the patch is modified and the controller's setting
// wants the prompt. The library check and the question both come before anything is touched, so a
// No leaves the keyboard and the patch as they were.
void GlobalView::OnNewPatch()
{
    if (LibraryMissing())
        return;
    if (global_ && global_->IsPresetModified() && controller_->IsPromptForUnsavedPresetChanges()) {
        if (!Native::AskYesNo(GetFrame() ? GetFrame()->GetNativeWindow() : 0, String("Unsaved Changes"),
                              String("Are you sure you want to start a new patch without saving your settings?"), false,
                              false, 0))
            return;
    }
    if (const std::shared_ptr<PianoController> piano = controller_->GetPianoController())
        piano->ClearKeyboard();
    if (presets_)
        presets_->NewPatch();
    UpdateVoicesLabel();
    RefreshBrowser();
}

void GlobalView::OnNextPatch()
{
    // The message needs both a controller and a failed step. The browser is refreshed in either
    // case.
    if (presets_ && !presets_->NextPreset())
        Tell("Patch Error", "The next patch in the list could not be loaded.", kIconStop);
    RefreshBrowser();
}

void GlobalView::OnPreviousPatch()
{
    if (presets_ && !presets_->PreviousPreset())
        Tell("Patch Error", "The previous patch in the list could not be loaded.", kIconStop);
    RefreshBrowser();
}

void GlobalView::OnRandomPatch()
{
    if (presets_)
        presets_->RandomPreset();
}

// One button with three outcomes: with Shift held it overwrites the current patch, while the
// dialog is open it closes it, and otherwise it prepares the dialog and then shows it. Shift is
// tested first, so it wins over an open dialog.
void GlobalView::OnSavePatch()
{
    if (LibraryMissing())
        return;
    // The button's signal carries no keys: the frame has those of the click.
    if (GetFrame() != nullptr && GetFrame()->GetLastModifiers().Shift()) {
        UpdateCurrentPatch();
        return;
    }
    if (IsPopupVisible(kSavePopup)) {
        ClosePopup(kSavePopup);
        return;
    }
    saveDialog_->Prepare();
    ShowPopup(kSavePopup);
    RefreshBrowser();
}

void GlobalView::OnUpdatePatch()
{
    if (LibraryMissing())
        return;
    // The category is passed on as an index and a flag. With none selected that is 0 and false,
    // which keeps it apart from the first category, 0 and true.
    const checked_value<uint32_t> category = presets_->GetSelectedCategoryIndex();
    const String name = presets_->GetCurrentPatchName();
    const String entry = presets_->GetCurrentPatchEntry();
    // Overwrites only a patch that has kept its name. With the entry "Bass 1" and the name now
    // "Bass 2", or with an entry that is not found, OnSavePatch takes over.
    if (!entry.IsEmpty() && name == entry && presets_->PresetExists(name, category ? *category : 0, bool(category)))
        UpdateCurrentPatch();
    else
        OnSavePatch();
}

// Writes over the current entry without asking. Shift with Save comes here directly, so the entry
// is checked here again; if it is empty or not found, the method returns without a message.
void GlobalView::UpdateCurrentPatch()
{
    if (!presets_)
        return;
    const checked_value<uint32_t> category = presets_->GetSelectedCategoryIndex();
    const String entry = presets_->GetCurrentPatchEntry();
    if (entry.IsEmpty() || !presets_->PresetExists(entry, category ? *category : 0, bool(category)))
        return;
    // The modified mark is cleared only after a successful write. After a failure it is left as it
    // was, so OnNewPatch can still ask.
    if (presets_->SavePreset(entry, category ? *category : 0, bool(category)))
        controller_->SetPresetModified(false);
    else
        Tell("Save Failed",
             "The selected patch could not be updated. Please make sure your Vesk Library location is valid.",
             kIconStop);
}

// Runs for the preset controller's signal and once from the constructor. The controllers are
// refreshed after the strip shows the new patch.
void GlobalView::OnPresetChanged()
{
    UpdatePresetStrip();
    controller_->RefreshControllers();
}

void GlobalView::OnPatchSaved()
{
    ClosePopup(kSavePopup);
    UpdatePresetStrip();
    // Unlike RefreshBrowser, this also reaches a browser that is hidden.
    browser_->RefreshView();
}

// Docked, the browser is a popup and the manager toggles it. Undocked, the controller is asked for
// its current state and given the opposite.
void GlobalView::OnPresetStripClicked()
{
    if (controller_->IsPresetBrowserDocked())
        TogglePopup(kPatchBrowserPopup);
    else
        controller_->SetUndockedPresetBrowserVisible(!controller_->IsUndockedPresetBrowserVisible());
}

// The strip's button mirrors the popup only while the browser is docked. Undocked, the popup is
// not what the button opens, so its state is left alone.
void GlobalView::OnPatchBrowserPopupShown(bool shown)
{
    if (controller_->IsPresetBrowserDocked())
        if (OnOffButton* button = presetControl_->GetPresetButton())
            button->SetOn(shown);
}

} // namespace UI
