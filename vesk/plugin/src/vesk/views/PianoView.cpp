/*
 * Wires a set of child controls to the piano controller, the pool selection and the element's
 * parameters, and polls the element to keep those controls up to date. Keys and wheels send user
 * input out through signals to the piano controller. State comes back through RefreshKeyboard,
 * which compares the element's sounding notes with the view's own list and also moves a released
 * pitch wheel one step toward the centre per call, so it has to be called repeatedly. Choosing
 * another pool runs UpdateRootMarker, which moves the root note binding to that pool. The
 * constructor holds refreshes back with suspended_ until the children exist.
 */
#include "vesk/views/PianoView.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/display/MIDINoteScale.h"
#include "vesk/panels/KeyMapView.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/panels/PopupManagerBase.h"
#include "vesk/panels/VeskPopupWindow.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/IconButtons.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskScrubText.h"
#include "vesk/widgets/Wheel.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/PropertyTypes.h"

#include "kvbase/util/params/FloatParam.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdlib>

namespace UI {

namespace {

constexpr const char* kPrefix = "dsp.Vesk Element.";
constexpr const char* kBackground = "UI/png/Skin/Backgrounds/Background_Keyboard.png";
constexpr uint32_t kKeyMapPopup = 2;
constexpr uint32_t kRealTimeStretchMode = 1;
constexpr uint32_t kPitchModeIndex = 316;

// The pointer form of any_cast gives null instead of throwing when the path resolves to nothing or
// to another type, so callers must test the result.
Controller::FloatParam* FindFloatParam(Frame* frame, const String& keyPath)
{
    const std::any found = frame->ResolveKeyPath(keyPath);
    Controller::FloatParam* const* param = std::any_cast<Controller::FloatParam*>(&found);
    return param ? *param : nullptr;
}

} // namespace

// The order of creation matters to OnBoundsChanged: the background, the popup and the note scale
// are made before the right octave button, and that method returns early until this button exists.
PianoView::PianoView(Frame* frame, Window* parent, VeskController* controller)
    : Window(frame, parent, String("PianoView")), controller_(controller)
{
    background_ = std::make_unique<StretchableBits>(String(kBackground), 77, 5, 5, 5);
    const struct {
        const char* name;
        int value;
    } metrics[] = {{"Keyboard X Offset", 91},
                   {"Keyboard Y Offset", 13},
                   {"Keyboard End Offset", 34},
                   {"Octave Button Y Offset", 44},
                   {"Map Button X Offset", -23}};
    // The values above are defaults; a later change to one of these properties lays the strip out
    // again.
    for (const auto& metric : metrics) {
        AddProperty<int>(metric.name, PropertyType::kInt, metric.value);
        ConnectChanged(metric.name, [this] { OnBoundsChanged(); });
    }
    piano_ = controller_->GetPianoController();
    // The controller gets a plain pointer to this view, which the destructor takes back.
    if (piano_)
        piano_->SetView(this);

    map_ = new VeskProperCheckBox(frame, this, String("Overlay Button"), String("Map"), String(),
                                  VeskProperCheckBox::Popover);
    // The style's images are the effects' 40 px "Edit" buttons: a 13 px box showed a cut "E".
    map_->SetImages("UI/png/Skin/CheckBox/map_btn_off_up.png", "UI/png/Skin/CheckBox/map_btn_off_down.png",
                    "UI/png/Skin/CheckBox/map_btn_on_up.png", "UI/png/Skin/CheckBox/map_btn_on_down.png");
    map_->SetToolTip(String("Show/hide key mapping window"));
    map_->SetLabelXOffset(1);
    map_->SetLabelYOffset(2);
    // The box alone: this style sets its label under the box, not beside it.
    map_->SetSize(13, 13);
    ids_[1] = map_;
    connections_.emplace_back(map_->Toggled.connect([this] {
        PopupManagerBase* manager = controller_->GetView() ? controller_->GetView()->GetPopupManager() : nullptr;
        if (manager == nullptr)
            return;
        // Goes by whether the popup is open, not by the check mark, so a click still toggles the
        // popup if the two ever differ.
        if (manager->IsPopupVisible(kKeyMapPopup))
            manager->ClosePopup(kKeyMapPopup);
        else
            manager->ShowPopup(kKeyMapPopup);
    }));

    keyMapView_ = new KeyMapView(frame, nullptr, String("Key Map View"), controller_);
    keyMapPopup_ = new VeskPopupWindow(frame, parent, String("Key Map Popup"), controller_, kKeyMapPopup,
                                       VeskPopupWindow::KeyMap, keyMapView_);
    for (const auto& [key, window] : keyMapView_->GetTabOrder())
        keyMapPopup_->TabOrder()[int(key)] = window;
    // The check mark follows the popup however it opens or closes.
    connections_.emplace_back(keyMapPopup_->visibilityChanged.connect([this](bool shown) {
        if (map_->IsChecked() != shown)
            map_->SetChecked(shown);
    }));

    scale_ = std::make_unique<MIDINoteScale>(String("MIDI Note Scale"), 440.0f, MIDINoteScale::kHorizontal);
    // The limits are the whole MIDI note range; the range first shown spans 109 - 21 = 88 notes,
    // starting at the lowest key of a full-size piano.
    scale_->SetLimits({0.0f, 127.0f});
    scale_->SetRange({21.0f, 109.0f});

    keyboard_ = new PianoRollKeyboard(frame, this, String("PianoRollKeyboard"), nullptr, scale_.get(),
                                      PianoRollKeyboard::kPlay);
    keyboard_->SetLabelMode(1);
    keyboard_->SetLabelOctave(true);
    // The slots hold the controller themselves and stay as long as the keyboard: it outlives this
    // view's members and still ends a held note when it goes.
    if (const std::shared_ptr<PianoController> piano = piano_) {
        keyboard_->NoteOnSignal.connect([piano](checked_value<unsigned> note) {
            if (note)
                piano->NoteOn(uint8_t(*note));
        });
        keyboard_->NoteOffSignal.connect([piano](checked_value<unsigned> note) {
            if (note)
                piano->NoteOff(uint8_t(*note));
        });
    }

    left_ = new VeskIconPushButton(frame, this, String("Keyboard Left Button"));
    left_->SetToolTip(String("Scrolls the keyboard down by an octave"));
    connections_.emplace_back(left_->Clicked.connect([this] { keyboard_->OctaveDown(); }));
    right_ = new VeskIconPushButton(frame, this, String("Keyboard Right Button"));
    right_->SetToolTip(String("Scrolls the keyboard up by an octave"));
    connections_.emplace_back(right_->Clicked.connect([this] { keyboard_->OctaveUp(); }));

    // These limits are the signed form of MIDI's 14-bit pitch bend, with 0 as the centre.
    pitchWheel_ = new Wheel(frame, this, String("Pitch Wheel"), String("Pitch"), {-8192.0f, 8191.0f},
                            Wheel::kPitchWheel);
    pitchWheel_->integerValues = true;
    connections_.emplace_back(pitchWheel_->ValueChanged.connect([this](float value) {
        if (piano_)
            piano_->SetPitchWheel(value);
    }));
    // Letting go only arms the return to the centre; the steps themselves are taken in
    // RefreshKeyboard.
    connections_.emplace_back(pitchWheel_->Released.connect([this] { OnPitchWheelReleased(); }));

    modWheel_ = new Wheel(frame, this, String("Mod Wheel"), String("Mod"), {0.0f, 127.0f}, 0);
    modWheel_->integerValues = true;
    modWheel_->SetToolTip(String("Sets the value of CC1"));
    connections_.emplace_back(modWheel_->ValueChanged.connect([this](float value) {
        if (piano_)
            piano_->SetModWheel(value);
    }));
    // Follows changes made elsewhere, such as automation of the parameter. Without the parameter
    // the wheel still sends its own changes.
    if (Controller::FloatParam* mod = FindFloatParam(frame, String(kPrefix) + "Mod Wheel"))
        connections_.emplace_back(
            mod->valueChanged.connect([this](const float& value) { modWheel_->SetValue(value); }));

    // Binds the pool selected at this moment; UpdateRootMarker binds again whenever the selection
    // changes.
    keyboard_->BindRootNoteParameter(String(kPrefix) +
                                     String("Pool%1_Root_MIDI").ArgUInt(controller_->GetSelectedPool()));

    // Both bend ranges share this setup and differ in name, parameter and tip. The text is opaque
    // white if the palette has no accent colour.
    const auto bend = [&](const char* name, const char* parameter, const char* tip) {
        auto* scrub = new VeskScrubText(frame, this, String(name), String(kPrefix) + parameter);
        scrub->integerMode = true;
        scrub->SetDecimals(0);
        scrub->alignment = 2;
        scrub->SetTextColor(GetPaletteColor(String("VeskAccentColor")).value_or(0xFFFFFFFFu));
        scrub->keyStep = 1.0f;
        scrub->SetWheelDeltaMultiplier(5.0f);
        scrub->SetToolTip(String(tip));
        scrub->UnlockWidth();
        scrub->UnlockHeight();
        return scrub;
    };
    bendUp_ = bend("Pitch Range Scrub Up", "Pitch_Bend_Up",
                   "Sets the maximum amount of pitch shifting (in semitones) when moving the pitch wheel up");
    bendDown_ = bend("Pitch Range Scrub Down", "Pitch_Bend_Down",
                     "Sets the maximum amount of pitch shifting (in semitones) when moving the pitch wheel down");

    SetLayoutName(String("Layout_PianoView"));
    SetLayoutMode(kLayoutFull);
    LoadOwnLayout();
    // The strip takes the size of its background picture and keeps its position; if the picture
    // can't be loaded, the size it already has stays.
    if (const std::shared_ptr<DIBits> image = GetImageResource(String(kBackground))) {
        SetBounds(GetBounds().left, GetBounds().top, image->Width(), image->Height());
        SetHeight(image->Height());
    }
    connections_.emplace_back(controller_->PoolSelected.connect([this] { UpdateRootMarker(); }));
    // The refreshes while suspended would do nothing: the view shows its state once built.
    suspended_ = false;
    Refresh();
}

PianoView::~PianoView()
{
    // Dropped first, so that none of these slots can run on a view that is being torn down. The
    // connection in rootChanged_ ends with its member.
    connections_.clear();
    if (piano_)
        piano_->SetView(nullptr);
}

// A property without a value counts as 0.
int PianoView::Metric(const char* name) const
{
    return GetProperty<int>(name).ValueOr(0);
}

void PianoView::Draw(DrawContext& context)
{
    // The picture goes down first, so that whatever the base class draws lands on top of it.
    if (const std::shared_ptr<DIBits>& image = background_->GetImage())
        context.DrawImage(*image, image->Bounds(), {0, 0}, GetEffectiveAlpha());
    Window::Draw(context);
}

void PianoView::OnBoundsChanged()
{
    // Bounds and property changes can arrive while the constructor is still running, when some of
    // these pointers are null.
    if (!keyboard_ || !left_ || !right_ || !map_)
        return;
    const int w = Width();
    const int keyX = Metric("Keyboard X Offset"), endOffset = Metric("Keyboard End Offset");
    const int buttonY = Metric("Octave Button Y Offset");
    // Ending on the column before the first key: two columns further right it sat under the key.
    left_->SetPosition(keyX - left_->Width(), buttonY);
    right_->SetPosition(w + 4 - endOffset, buttonY);
    // With the default offsets and w = 1000 the keyboard is 1000 - 91 - 34 + 1 = 876 wide,
    // covering columns 91 to 966; the right button then starts at 970 and the map button at 977.
    const int keyWidth = w - keyX - endOffset + 1;
    keyboard_->SetBounds(keyX, Metric("Keyboard Y Offset"), keyWidth, 67);
    // The keyboard was built on this scale, so the two need the same width for notes and pixels to
    // agree.
    scale_->SetWidth(keyWidth);
    map_->SetBounds(w + Metric("Map Button X Offset"), 9, 13, 13);
    // With the whole range in view there is nothing to scroll to.
    if (keyboard_->ShowsWholeRange()) {
        left_->Hide();
        right_->Hide();
    } else {
        left_->Show();
        right_->Show();
    }
    // Placed against the frame, not this view: in a frame of 1200 by 800 a popup 300 high goes to
    // x = 160, y = 430, which leaves 70 pixels below it.
    if (keyMapPopup_) {
        const Frame* frame = GetFrame();
        keyMapPopup_->SetPosition(frame->GetWidth() - 1040, frame->GetHeight() - 70 - keyMapPopup_->Height());
    }
    background_->SetWidth(w);
}

void PianoView::Refresh()
{
    if (suspended_)
        return;
    RefreshKeyboard();
    // Looked up by path again on each refresh, so no pointer to the parameter is kept; if it is
    // missing, the wheel stays where it is.
    if (Controller::FloatParam* mod = FindFloatParam(GetFrame(), String(kPrefix) + "Mod Wheel"))
        modWheel_->SetValue(mod->GetValue());
    keyMapView_->Refresh();
    UpdateRootMarker();
}

// The list and the keyboard must be emptied together: RefreshKeyboard switches off only notes in
// the list, so a note left shown but not listed would stay lit.
void PianoView::ClearKeyboard()
{
    sounding_.clear();
    keyboard_->ClearShownNotes();
}

// Works by difference: with 60 and 64 listed and 64 and 67 sounding, 60 is switched off and
// removed, 64 is left alone, and 67 is shown and appended.
void PianoView::RefreshKeyboard()
{
    if (suspended_)
        return;
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    if (!element)
        return;
    const std::bitset<128> notes = element->GetSoundingNotes();
    bool changed = false;
    for (auto it = sounding_.begin(); it != sounding_.end();) {
        if (notes.test(*it)) {
            ++it;
            continue;
        }
        keyboard_->SetNoteShown(*it, false);
        // erase returns the next element, which is why this branch must not advance the iterator
        // itself.
        it = sounding_.erase(it);
        changed = true;
    }
    for (unsigned note = 0; note < 128; ++note) {
        // Notes held on the on-screen keyboard stay out of the list, so this view never switches
        // them off.
        if (!notes.test(note) || keyboard_->IsHeldNote(note) || keyboard_->IsNoteShown(note))
            continue;
        keyboard_->SetNoteShown(note, true);
        sounding_.push_back(note);
        changed = true;
    }
    // One repaint covers the whole batch of notes.
    if (changed)
        keyboard_->InvalidateAll();

    const int32_t b = element->GetPitchWheelPosition();
    if (pitchReturn_ && b != 0) {
        // At least one step, always toward the centre: small deflections end too.
        const int32_t d = b > 0 ? 1 : -1;
        // The step is capped by the remaining distance, so the wheel can't overshoot. Released at
        // 100, with a step of 33, it goes 67, 34, 1, 0; released at 2, where the step is 0, it
        // goes 1, 0.
        const int32_t e = std::max<int32_t>(1, std::min(std::abs(b), std::abs(pitchStep_)));
        const int32_t position = b - e * d;
        pitchWheel_->SetValue(float(position));
        // Written back to the element because the next call starts from the position it reads
        // there.
        element->SetPitchWheel(position);
    } else {
        // Reached at the centre, which ends the return, and also when no return is under way,
        // where the wheel simply follows the element.
        pitchReturn_ = false;
        pitchWheel_->SetValue(float(b));
    }
}

void PianoView::OnPitchWheelReleased()
{
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    const int32_t b = element ? element->GetPitchWheelPosition() : 0;
    // A third of the deflection at release, rounded toward zero and keeping its sign; 3000 gives
    // 1000 and so three steps back.
    pitchStep_ = b / 3;
    pitchReturn_ = true;
}

void PianoView::UpdateRootMarker()
{
    const uint32_t pool = controller_->GetSelectedPool();
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    // Bound first, so that the new root is announced on this pool's parameter, not the last one's.
    keyboard_->BindRootNoteParameter(String(kPrefix) + String("Pool%1_Root_MIDI").ArgUInt(pool));
    // Cut explicitly, because the new pool may have no parameter to connect to and the previous
    // pool's would then go on calling this view.
    rootChanged_.disconnect();
    if (Controller::FloatParam* root = keyboard_->GetRootNoteParameter())
        rootChanged_ = root->valueChanged.connect([this](const float&) { OnRootNoteChanged(); });
    const std::shared_ptr<SynthController> synth = controller_->GetSynthController(pool, true);
    // A marker is shown only for a pool with a sample. The stored root can be fractional, so it is
    // rounded and held to the MIDI range: 60.5 marks 61.
    if (element && synth && element->GetPoolSample(pool) != nullptr)
        keyboard_->SetRootNote(unsigned(std::clamp(std::lround(synth->GetRootNote()), 0L, 127L)));
    else
        keyboard_->SetRootNote({});
    // The pools' modes lie next to each other from kPitchModeIndex on, so pool 2 reads index 318.
    // Without an element the check is off.
    keyboard_->SetRangeCheck(element && element->GetEnumParamValue(1, kPitchModeIndex + pool) == kRealTimeStretchMode);
    keyboard_->SetPlayableRange(controller_->GetVennicRTOctaves());
}

// Reads just the playable range again; the marker is not set here.
void PianoView::OnRootNoteChanged()
{
    keyboard_->SetPlayableRange(controller_->GetVennicRTOctaves());
}

// Adds to what the vector already holds, in ascending order of id.
void PianoView::AppendIdentifiedWindows(std::vector<Window*>& windows) const
{
    for (const auto& [id, window] : ids_)
        windows.push_back(window);
}

} // namespace UI
