/*
 * Builds the LFO panel: a waveform display, a drop-down of wavetables read from the element's
 * folder, and the controls of the layout. A choice in the drop-down is looked up in paths_ and
 * sent to the controller as a load request, while a wavetable name reported by the controller
 * travels back and only moves the selection. Changes of the selected LFO retarget the MIDI
 * overlays, and sync changes reconfigure the rate knob. The order in the constructor matters,
 * since several handlers look up children that exist only once the layout is loaded.
 */
#include "vesk/modulation/LFOView.h"

#include "vesk/controllers/ModController.h"
#include "vesk/modulation/LFOWavetableView.h"
#include "vesk/modulation/VeskModSliderGroup.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskMultiListBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/Dir.h"

#include <algorithm>

namespace UI {

namespace {

const char* const kExtension = ".wavetable";
// Must equal the length of kExtension, because FillDropDown cuts this many characters off the file
// name.
constexpr unsigned kExtensionLength = 10;

// Names in one folder, sorted byte-wise; nothing when it cannot be read.
std::vector<String> Listed(const String& folder, bool folders)
{
    std::vector<String> names;
    try {
        if (folders)
            Util::Dir::ListFoldersFiltered(folder, names);
        else
            Util::Dir::ListFilesFiltered(folder, names);
    } catch (const Exception::Base&) {
        // The listing may fail after some names were added, so a partial result is dropped.
        names.clear();
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The control types are tried in turn because each has its own accessor. A null child or another
// type gives null, which the caller must check.
MIDIMapControl* OverlayOf(Window* child)
{
    if (auto* knob = dynamic_cast<VeskKnob*>(child))
        return knob->GetMIDIMapControl();
    if (auto* button = dynamic_cast<VeskProperOnOffButton*>(child))
        return button->GetMIDIMapControl();
    if (auto* slider = dynamic_cast<VeskModSliderGroup*>(child))
        return slider->GetMIDIMapControl();
    return nullptr;
}

} // namespace

LFOView::LFOView(Frame* frame, Window* parent, const String& name, std::shared_ptr<ModController> controller)
    : Window(frame, parent, name), controller_(std::move(controller)),
      background_(
          std::make_shared<StretchableBits>(String("UI/png/Skin/ModPanel/mod_panel_paramsback.png"), 10, 10, 10, 10)),
      displayBackground_(GetImageResource(String("UI/png/Skin/Backgrounds/lfo_display_back.png")))
{
    // Connected before the layout is loaded, so OnSyncChanged has to cope with a rate knob that
    // isn't there yet.
    if (controller_)
        connections_.emplace_back(controller_->LFOSyncChanged.connect([this](bool synced) { OnSyncChanged(synced); }));
    waveform_ = new LFOWavetableView(frame, this, String("LFO Wavetable View"));
    dropDown_ = new VeskDropDown(frame, this, String("Wavetable Drop Down"));
    dropDown_->GetButton()->SetStyle(kDropDownStyle);
    // The element's own folder: every name listed there is one the element can load.
    if (controller_ && controller_->GetElement())
        FillDropDown(controller_->GetElement()->GetWavetableFolder());
    // Connected after the list is filled, so preselecting the default entry can't trigger a load.
    connections_.emplace_back(
        dropDown_->LabelChosen.connect([this](const String& label) { OnWavetableChosen(ChosenCategory(), label); }));
    if (const std::optional<uint32_t> colour = GetPaletteColor(String("LFOColor")))
        dropDown_->SetProperty<unsigned>(String("Selection Color"), *colour);
    SetLayoutName(String("Layout_LFOView"));
    SetLayoutMode(kLayoutFull);
    LoadOwnLayout();
    if (controller_) {
        connections_.emplace_back(
            controller_->SelectedLFOChanged.connect([this](int32_t lfo) { OnSelectedLFOChanged(lfo); }));
        connections_.emplace_back(
            controller_->WavetableNameChanged.connect([this](const String& path) { OnWavetableChanged(path); }));
    }
    // These controls come from the layout, so they can be raised only after LoadOwnLayout.
    for (const char* top : {"LFO Sync", "LFO Restart"})
        if (Window* child = GetChild(String(top)))
            child->BringToFront(nullptr);
}

LFOView::~LFOView()
{
    // The handlers capture this, so the connections go before any member they use is destroyed.
    connections_.clear();
}

// The folder must end in a separator, because category names are appended to it directly.
// "Saw.wavetable" in category "Analog" is listed as "Saw" and stored with the path "Analog/Saw".
void LFOView::FillDropDown(const String& folder)
{
    if (folder.IsEmpty() || !Util::Dir::Exists(folder))
        return;
    std::vector<String> all;
    std::optional<String> selection;
    for (const String& category : Listed(folder, true)) {
        std::vector<String> names;
        for (const String& file : Listed(folder + category + "/", false)) {
            if (!file.EndsWith(String(kExtension), true))
                continue;
            const String shown = file.Replace(String(kExtension), String());
            if (shown.IsEmpty())
                continue;
            // The path names the file itself, so that each entry loads its own table.
            const String path = category + "/" + file.Left(file.Length() - kExtensionLength);
            all.push_back(shown);
            names.push_back(shown);
            // Keyed by category and name together, so equal names in two categories keep separate
            // paths.
            paths_[{category, shown}] = path;
            // The default name is compared with its extension, unlike the stored path.
            if (category + "/" + file == DSP::Vesk::VeskElement::kDefaultWavetableName)
                selection = shown;
        }
        // A folder without wavetables adds no category.
        if (!names.empty())
            dropDown_->AddCategory(category, names);
    }
    dropDown_->SetItems(all);
    if (selection) {
        // The category is selected before the label, since a label alone may be ambiguous.
        dropDown_->SelectCategoryByName(String("Analog"));
        dropDown_->SetSelectedLabel(*selection);
    }
}

// A name may stand in several categories: a click in the list chooses within the category the
// list shows, an arrow step within the drop-down's current one.
String LFOView::ChosenCategory() const
{
    const VeskMultiListBox& list = *dropDown_->GetListBox();
    const std::optional<size_t> shown = dropDown_->IsOpen() ? list.GetSelection(0) : std::nullopt;
    // A closed list, or an open one without a selection, falls back to the current category.
    const MultiListBoxItem* row = list.GetRow(0, shown.value_or(size_t(dropDown_->GetCurrentCategory())));
    return row != nullptr ? row->GetLabel() : String();
}

void LFOView::OnWavetableChosen(const String& category, const String& label)
{
    // A pair that was never listed is ignored, so only paths gathered by FillDropDown are sent to
    // the controller.
    const auto found = paths_.find({category, label});
    if (found == paths_.end() || !controller_)
        return;
    controller_->LoadLFOWavetable(found->second);
}

void LFOView::OnWavetableChanged(const String& path)
{
    // Only selects what is listed: the text may come from a preset.
    const checked_value<unsigned> slash = path.IndexOf('/');
    // "Analog/Saw" splits at index 6 into "Analog" and "Saw". Text without a slash is taken whole
    // as the category.
    const String category = slash.IsValid() ? path.Left(slash.Value()) : path;
    const String item = slash.IsValid() ? path.Mid(slash.Value() + 1) : String();
    dropDown_->SelectCategoryByName(category);
    dropDown_->SetSelectedLabel(item);
    if (Window* shape = GetChild(String("LFO Shape"))) {
        // Either text may occur anywhere in the path; a match disables the shape control, and the
        // next path without one enables it again.
        const bool single = path.IndexOfString("Sample & Hold").IsValid() || path.IndexOfString("Vesk 1/").IsValid();
        shape->SetEnabled(!single);
    }
}

void LFOView::OnSelectedLFOChanged(int32_t lfo)
{
    for (const char* suffix : {"Rate", "Depth", "Attack", "Phase", "Sync", "Restart", "Invert", "Shape"}) {
        MIDIMapControl* overlay = OverlayOf(GetChild(String("LFO %1").Arg(String(suffix))));
        // LFO 2 gives targets such as "dsp.Vesk Element.LFO2_Rate".
        if (overlay)
            overlay->FindAssignedController(String("dsp.Vesk Element.") + String("LFO%3_").ArgInt(lfo) + suffix);
    }
}

// Switches the rate knob between its beat and Hz setups. The wheel and modifier factors are the
// same in both and are written again on each change.
void LFOView::OnSyncChanged(bool synced)
{
    auto* rate = dynamic_cast<VeskKnob*>(GetChild(String("LFO Rate")));
    if (!rate)
        return;
    rate->SetBeatSync(synced);
    rate->SetUnits(synced ? String() : String("Hz"));
    rate->SetScaleType(synced ? 0 : 1);
    rate->wheelMultiplier = 1.0f;
    rate->modifierFactor = kRateModifierFactor;
}

void LFOView::Draw(DrawContext& context)
{
    // At its own size: the skin draws it at the panel's size, so it is never stretched.
    if (const std::shared_ptr<DIBits>& image = background_->GetImage())
        context.DrawImage(*image, image->Bounds(), {0, 0}, GetEffectiveAlpha());
    // Painted over the panel image but before the children, so the waveform appears on top of it.
    if (displayBackground_)
        context.DrawImage(*displayBackground_, displayBackground_->Bounds(), {10, 31}, GetEffectiveAlpha());
    Window::Draw(context);
}

} // namespace UI
