/*
 * Lets one parameter be bound to a MIDI controller number from an overlay beside its widget.
 * FindAssignedController ties the overlay to a key path, decides whether the parameter is
 * assignable and reads the current number from the remapper. A learned, typed or cleared number
 * goes through Reassign, which writes it to the remapper under every key of MappingSet and then
 * runs UpdateAppearance and Layout. Refresh alone decides visibility, from the learn mode, the
 * owner and the objects found on the canvas. The label is a sibling window, so it is shown, raised
 * and hidden separately from the overlay.
 */
#include "vesk/widgets/MIDIMapControl.h"

#include "vesk/controllers/PublishedObjects.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/widgets/VeskEditBox.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementDispatcherBoolController.h"
#include "dsp/element/ElementDispatcherEnumController.h"
#include "dsp/element/ElementDispatcherFloatController.h"
#include "dsp/element/ElementDispatcherParam.h"
#include "dsp/element/ElementDispatcherParamEnum.h"
#include "dsp/element/ElementParamAttributes.h"
#include "kvbase/util/params/PersistentBoolParam.h"
#include "kvbase/util/params/PersistentEnumParam.h"
#include "kvbase/util/params/PersistentFloatParam.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"

#include <algorithm>

namespace UI {

namespace {

constexpr unsigned kControllerCount = 128;
constexpr unsigned kFont = 10;

// The "MIDI CC Assignable" attribute of the element parameter behind a persistent parameter.
template <typename Persistent, typename Dispatcher> std::optional<bool> AssignableBehind(const std::any& value)
{
    using Param = std::remove_pointer_t<decltype(std::declval<Persistent>().GetTarget())>;
    // The pointer form of any_cast yields null for another held type instead of throwing, so a key
    // path that resolves to something else ends as an empty result.
    auto* const* param = std::any_cast<Param*>(&value);
    auto* persistent = param != nullptr ? dynamic_cast<Persistent*>(*param) : nullptr;
    auto* dispatcher = persistent != nullptr ? dynamic_cast<Dispatcher*>(persistent->GetTarget()) : nullptr;
    // Empty means "not this kind of parameter", which differs from false, "this kind but not
    // assignable"; IsAssignableParameter relies on that to know whether to try the next kind.
    if (dispatcher == nullptr)
        return std::nullopt;
    const auto& properties = dispatcher->GetParam()->GetInfo().properties;
    return properties &&
           properties->template GetProperty<bool>(String(DSP::ParamProperty::kMIDICCAssignable)).ValueOr(false);
}

// Tries float, enum and bool in turn. The first kind that matches settles the answer, even if it
// is false; a value of no known kind is not assignable.
bool IsAssignableParameter(const std::any& value)
{
    if (auto f = AssignableBehind<Controller::PersistentFloatParam, Controller::ElementDispatcherFloatController>(
            value))
        return *f;
    if (auto e = AssignableBehind<Controller::PersistentEnumParam, Controller::ElementDispatcherEnumController>(value))
        return *e;
    if (auto b = AssignableBehind<Controller::PersistentBoolParam, Controller::ElementDispatcherBoolController>(value))
        return *b;
    return false;
}

String NumberText(unsigned number)
{
    return String("%1").ArgUInt(number);
}

bool Contains(const String& text, const char* part)
{
    return static_cast<bool>(text.IndexOfString(part));
}

} // namespace

MIDIMapControl::MIDIMapControl(Frame* frame, Window* parent, const String& name, std::optional<unsigned> assignment)
    : Window(frame, parent, name), assignment_(assignment)
{
    SetLayoutMode(4);
    const Cursor hand = Cursor::FromKind(unsigned(CursorKind::Link));
    // Created under the parent, not under this window, so the parent may delete it first; the
    // destroying connection below then nulls the pointer, and each later use tests it.
    label_ = new Text(frame, parent, name + String(" Label"), String(), std::nullopt, kLayoutFull, std::nullopt,
                      std::nullopt, std::nullopt, true);
    label_->SetEnabled(true);
    label_->SetCursor(hand, true);
    connections_.emplace_back(label_->clicked.connect([this] { StartLearning(); }));
    connections_.emplace_back(label_->destroying.connect([this] { label_ = nullptr; }));

    editField_ = new VeskEditBox(frame, this, "MIDI Map Control Edit", String(), String(), VeskEditBox::MIDICC);
    connections_.emplace_back(editField_->TextEdited.connect([this] { OnControllerTextEntered(); }));
    editField_->SetFont(kFont);

    clearButton_ = new OnOffButton(frame, this, "MIDI Map Control Clear Button", Button::Momentary, String());
    const std::shared_ptr<DIBits> learning = GetImageResource("UI/png/Skin/Buttons/Button_MIDI_CC_Clear_Learning.png");
    clearButton_->SetImages(learning, learning, GetImageResource("UI/png/Skin/Buttons/Button_MIDI_CC_Clear_Normal.png"),
                            GetImageResource("UI/png/Skin/Buttons/Button_MIDI_CC_Clear_Pressed.png"));
    clearButton_->toggleEnabled = false;
    clearButton_->SetCursor(hand, true);
    connections_.emplace_back(clearButton_->Clicked.connect([this] { OnClearClicked(); }));

    Hide();
    label_->Hide();
    SetBounds(GetBounds().left, GetBounds().top, 60, 20);

    // Without a canvas there is neither a learn switch to follow nor a root controller, and
    // Refresh keeps the overlay hidden.
    if (Canvas* canvas = GetCanvas()) {
        const std::any learn = canvas->ResolveKeyPath(
            String("dsp.%1.%2").Arg("Vesk Element").Arg("MIDI_Learn_Enabled"));
        if (auto* const* param = std::any_cast<Controller::BoolParam*>(&learn); param != nullptr && *param != nullptr)
            connections_.emplace_back((*param)->valueChanged.connect([this](bool on) { OnLearnEnabledChanged(on); }));
        // Published as the other engine objects are, through its key-value coding interface.
        if (DSP::Vesk::VeskDSPSetContents* contents = PublishedSetContents(*canvas))
            rootController_ = contents->GetRootController().get();
    }
    if (rootController_ != nullptr) {
        // Each overlay hears every change of target, so the one that loses the target drops its
        // learning colour when another gains it.
        connections_.emplace_back(rootController_->MIDILearnTargetChanged.connect([this] { UpdateAppearance(); }));
        connections_.emplace_back(
            rootController_->MIDILearned.connect([this](uint32_t number) { OnControllerLearned(number); }));
    }
    UpdateAppearance();
}

MIDIMapControl::~MIDIMapControl() = default;

// "DelayTime" gives "DelayTimeSynced", "DelayTime"; a key with "LFO" and "Rate", such as
// "LFO1Rate", gives "LFO1RateSync", "LFO1Rate". Other keys give just themselves. Adding and
// removing must both use this list, or a twin would keep a stale mapping.
std::vector<String> MIDIMapControl::MappingSet(const String& keyPath)
{
    std::vector<String> keys;
    if (Contains(keyPath, "LFO") && Contains(keyPath, "Rate"))
        keys.push_back(keyPath + String("Sync"));
    if (Contains(keyPath, "Delay") && Contains(keyPath, "Time"))
        keys.push_back(keyPath.Replace(String("Time"), String("TimeSynced")));
    keys.push_back(keyPath);
    return keys;
}

std::optional<unsigned> MIDIMapControl::ParseControllerText(const String& text)
{
    String rest = text.Trimmed();
    if (rest.StartsWith(String("CC"), false))
        rest = rest.Mid(2);
    const checked_value<unsigned> number = rest.ToUnsigned(10);
    // "CC74" becomes "74" and passes; 127 is the highest number accepted, and 128 gives none.
    if (!number || *number >= kControllerCount)
        return std::nullopt;
    return *number;
}

// Old mappings go before new ones are added. Going from 74 to 71 on "DelayTime" removes 74 from
// both twins, then adds 71 to both. An empty argument only removes. The old number comes from
// assignment_, so that field may be overwritten only after the removal.
void MIDIMapControl::Reassign(std::optional<unsigned> assignment)
{
    const std::vector<String> keys = MappingSet(keyPath_);
    if (remapper_ != nullptr) {
        if (assignment_)
            for (const String& key : keys)
                remapper_->RemoveMapping(NumberText(*assignment_), key);
        if (assignment)
            for (const String& key : keys)
                remapper_->AddMapping(NumberText(*assignment), key);
    }
    assignment_ = assignment;
    UpdateAppearance();
}

// With force the work is done even for an equal number, so the appearance is redrawn as well.
void MIDIMapControl::SetAssignment(std::optional<unsigned> assignment, bool force)
{
    if (assignment == assignment_ && !force)
        return;
    Reassign(assignment);
}

void MIDIMapControl::FindAssignedController(const String& keyPath)
{
    // Stored before the checks below, since OnLearnEnabledChanged passes it back in to look again
    // later, even if this attempt returns early.
    keyPath_ = keyPath;
    Canvas* canvas = GetCanvas();
    assignable_ = canvas != nullptr && !keyPath.IsEmpty() && IsAssignableParameter(canvas->ResolveKeyPath(keyPath));
    if (!assignable_)
        return;
    // A remapper found once is kept when a later lookup yields nothing.
    const std::any remapper = canvas->ValueForKey(String("MIDIParamRemapper"));
    if (auto* const* found = std::any_cast<ParamRemapper*>(&remapper); found != nullptr && *found != nullptr)
        remapper_ = *found;
    if (remapper_ == nullptr)
        return;
    const checked_value<String> source = remapper_->FindAssignedSource(keyPath);
    // The remapper holds no mapping for this key, so only the local number is dropped and there is
    // nothing to remove.
    if (!source) {
        assignment_.reset();
        UpdateAppearance();
        return;
    }
    const checked_value<unsigned> number = source->ToUnsigned(10);
    if (!number || assignment_ == *number)
        return;
    // Only the one key was looked up; going through Reassign brings its twin keys to the same
    // number.
    Reassign(*number);
}

// The lambda holds a reference to the caller's pointer, so that pointer must outlive the returned
// connection. Dropping the connection early ends the clearing of slot.
boost::signals2::scoped_connection MIDIMapControl::CreateFor(Window& owner, const String& keyPath,
                                                             LabelProvider provider, MIDIMapControl*& slot)
{
    slot = new MIDIMapControl(owner.GetFrame(), owner.GetParent(), owner.GetName() + String(" MIDI Map Control"));
    slot->SetEnabled(false);
    slot->FindAssignedController(keyPath);
    slot->SetLabelProvider(std::move(provider));
    return slot->destroying.connect([&slot] { slot = nullptr; });
}

bool MIDIMapControl::IsLearning() const
{
    if (keyPath_.IsEmpty() || rootController_ == nullptr)
        return false;
    const checked_value<String> target = rootController_->GetMIDILearnTarget();
    return target && *target == keyPath_;
}

// Learning takes precedence over an existing assignment, and the assigned colour returns once the
// target moves away. The field is as wide as its text but at least 10, so an empty one still has
// an area. Layout comes last because it reads that width and the clear button's visibility.
void MIDIMapControl::UpdateAppearance()
{
    if (editField_ != nullptr) {
        editField_->SetText(assignment_ ? NumberText(*assignment_) : String());
        const Rect b = editField_->GetBounds();
        editField_->SetBounds(b.left, b.top, std::max(editField_->GetTextWidth(), 10), b.Height());
    }
    const char* color = "VeskMIDICCUnAssignedColor";
    if (IsLearning()) {
        color = "VeskMIDICCLearningColor";
        if (clearButton_ != nullptr) {
            clearButton_->SetOn(true);
            clearButton_->Show();
            clearButton_->SetEnabled(true);
        }
    } else if (assignment_) {
        color = "VeskMIDICCAssignedColor";
        if (clearButton_ != nullptr) {
            clearButton_->SetOn(false);
            clearButton_->Show();
        }
    } else if (clearButton_ != nullptr) {
        clearButton_->Hide();
    }
    const uint32_t value = GetPaletteColor(color).value_or(0u);
    if (editField_ != nullptr)
        editField_->SetColor(value);
    if (label_ != nullptr)
        label_->SetColor(value);
    Layout();
}

void MIDIMapControl::Layout()
{
    if (labelProvider_ && label_ != nullptr) {
        unsigned font = kFont;
        String text;
        Point at;
        if (labelProvider_(font, text, at)) {
            label_->SetFont(kFont);
            label_->SetText(text);
            label_->SetAbsoluteBounds(at.x + labelOffset_.x, at.y + labelOffset_.y, label_->Width(), label_->Height());
        }
    }
    if (editField_ == nullptr || clearButton_ == nullptr)
        return;
    const int we = editField_->Width(), wb = clearButton_->Width();
    // With a width of 60, a field of 20 and a button of 12, the total is 30, so centring puts the
    // field at 15 and the button at 36. With the button hidden the field sits at 20.
    const int total = clearButton_->IsVisible() ? we + wb - 2 : we;
    const int w = Width(), h = Height();
    const int x = alignment_ == 0 ? 0 : alignment_ == 2 ? w - total : (w - total) / 2;
    editField_->SetPosition(x, (h - editField_->Height()) / 2);
    clearButton_->SetPosition(x + we + 1, (h - clearButton_->Height()) / 2 - 1);
    InvalidateAll();
}

// The alignment is stored before the move because a bounds change runs Layout too; the explicit
// call covers a change of alignment alone.
void MIDIMapControl::Place(int alignment, const Point& point)
{
    alignment_ = alignment;
    SetAbsoluteBounds(point.x, point.y, Width(), Height());
    Layout();
}

void MIDIMapControl::Refresh()
{
    // Without the remapper or the root controller there is nothing to learn into.
    const bool visible = assignable_ && learnEnabled_ && ownerShown_ && remapper_ != nullptr &&
                         rootController_ != nullptr;
    if (!visible) {
        Hide();
        if (label_ != nullptr)
            label_->Hide();
        return;
    }
    Show();
    BringToFront(nullptr);
    if (label_ != nullptr) {
        label_->BringToFront(nullptr);
        label_->Show();
    }
    if (clearButton_ != nullptr)
        clearButton_->BringToFront(nullptr);
}

// The order matters: the mapping is read again and the flag set before Refresh tests them, and
// SetEnabled precedes the signal because listeners such as VeskDoubleScrubText read IsEnabled to
// learn the mode.
void MIDIMapControl::OnLearnEnabledChanged(bool enabled)
{
    FindAssignedController(keyPath_);
    learnEnabled_ = enabled;
    Refresh();
    UpdateAppearance();
    SetEnabled(enabled);
    learnModeChanged();
}

void MIDIMapControl::StartLearning()
{
    if (rootController_ != nullptr)
        rootController_->SetMIDILearnTarget(keyPath_);
    Refresh();
}

// While learning, the button only cancels and the old assignment stays; otherwise it removes the
// assignment. IsLearning is true only with a root controller, so the pointer needs no test here.
void MIDIMapControl::OnClearClicked()
{
    if (IsLearning())
        rootController_->SetMIDILearnTarget({});
    else
        SetAssignment(std::nullopt, true);
}

// Text that names no controller changes nothing, and UpdateAppearance puts the old number back in
// the field. Either way typing ends learning.
void MIDIMapControl::OnControllerTextEntered()
{
    const std::optional<unsigned> number = editField_ != nullptr ? ParseControllerText(editField_->GetText())
                                                                 : std::nullopt;
    if (number && number != assignment_)
        Reassign(number);
    if (rootController_ != nullptr)
        rootController_->SetMIDILearnTarget({});
    UpdateAppearance();
}

void MIDIMapControl::OnControllerLearned(unsigned number)
{
    // The signal reaches every overlay; only the one whose key path is the learn target takes the
    // number.
    if (!IsLearning() || assignment_ == number)
        return;
    Reassign(number);
}

} // namespace UI
