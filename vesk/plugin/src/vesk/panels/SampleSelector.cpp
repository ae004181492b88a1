/*
 * Keeps a combo box in step with a pool's sample and carries out what the user picks from it.
 * Update runs three steps in order: RefreshPool settles which pool is meant and drops the old list
 * if it changed, RebuildList refreshes the readout and relists the folder when the path differs,
 * and UpdateStepButtons enables stepping. The positions recorded while the list is built are what
 * OnItemChosen later uses to tell commands from files.
 */
#include "vesk/panels/SampleSelector.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/VeskProperComboBox.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/NativeMenu.h"

#include "kvbase/util/Clipboard.h"
#include "kvbase/util/io/Path.h"

namespace UI {

namespace {

constexpr int kHeight = 20;
constexpr uint32_t kPools = 4;
constexpr const char* kLabel = "Sample:";

std::shared_ptr<DIBits> Skin(const char* name)
{
    return GetImageResource(String("UI/png/Skin/Buttons/%1").Arg(String(name)));
}

} // namespace

// The synth controller is fetched once here and kept for the selector's lifetime. It may be null,
// so each use tests it.
SampleSelector::SampleSelector(Frame* frame, Window* parent, const String& name, VeskController* controller,
                               PoolSpec spec, bool showLabel, bool showStepButtons, bool offerClearAll)
    : Window(frame, parent, name), controller_(controller),
      synth_(controller->GetSynthController(spec.pool, spec.fixed)), requestedPool_(spec.pool), fixed_(spec.fixed),
      showLabel_(showLabel), showStepButtons_(showStepButtons), offerClearAll_(offerClearAll)
{
    // The null parameter leaves the box unbound: its entries and selection are managed by
    // RebuildList.
    comboBox_ = new VeskProperComboBox(frame, this, String("Sample ComboBox"), showLabel ? String(kLabel) : String(),
                                       static_cast<Controller::EnumParam*>(nullptr), VeskProperComboBox::Screen);
    comboBox_->SetToolTip(String("Currently loaded sample"));
    comboBox_->SetLayoutMode(kLayoutHidden);
    comboBox_->ItemChosen.connect([this](unsigned index) { OnItemChosen(index); });

    minus_ = MakeStepButton("Sample Minus", "Load previous sample from current folder", "Minus");
    minus_->Clicked.connect([this] { LoadPreviousSample(); });
    plus_ = MakeStepButton("Sample Plus", "Load next sample from current folder", "Plus");
    plus_->Clicked.connect([this] { LoadNextSample(); });
    // Unwanted buttons are hidden and not left out, because OnBoundsChanged and UpdateStepButtons
    // use both pointers without a test.
    if (!showStepButtons_) {
        minus_->Hide();
        plus_->Hide();
    }
    // Sizing and the first Update come last, since they need the combo box and both buttons to
    // exist.
    SetHeight(kHeight);
    Update();
}

SampleSelector::~SampleSelector() = default;

PixmapButton* SampleSelector::MakeStepButton(const char* name, const char* tip, const char* glyph)
{
    auto* button = new PixmapButton(GetFrame(), this, String(name));
    const std::shared_ptr<DIBits> background = Skin("Button_PlusMinus_Background.png");
    // Both states share one background; only the overlay glyph changes when the button is pressed.
    button->SetImages(background, background);
    button->SetToolTip(String(tip));
    // The temporary strings live until the end of the whole call, so the pointers from CStr stay
    // valid inside Skin.
    button->SetOverlayImages(Skin(String("Button_PlusMinus_%1.png").Arg(String(glyph)).CStr()),
                             Skin(String("Button_PlusMinus_%1_Pressed.png").Arg(String(glyph)).CStr()), {2, 5}, {2, 5});
    button->customDisabledAlpha = GetPaletteAlpha(String("VeskDisabledAlpha")).value_or(0);
    button->hasCustomDisabledAlpha = true;
    return button;
}

Window* SampleSelector::GetFocusDelegate() const
{
    return comboBox_;
}

void SampleSelector::Update()
{
    RefreshPool();
    RebuildList();
    UpdateStepButtons();
}

// Does nothing while the pool is unchanged. On a change it empties the list and forgets
// listedPath_, which forces RebuildList to fill it again even if the new pool's sample has the
// same path.
void SampleSelector::RefreshPool()
{
    const uint32_t pool = fixed_ ? requestedPool_ : controller_->GetSelectedPool();
    // The flag lets the first call through: currentPool_ starts at 0, so a selector for pool 0
    // would otherwise look up to date already.
    if (initialised_ && pool == currentPool_)
        return;
    currentPool_ = pool;
    initialised_ = true;
    comboBox_->ClearItems();
    listedPath_.reset();
    files_.clear();
    if (showLabel_)
        comboBox_->SetLabel(String(kLabel));
    OnBoundsChanged();
}

// The readout is refreshed on every call, but the folder is read again only when the path changes.
// Files added to the folder in the meantime do not appear until then.
void SampleSelector::RebuildList()
{
    const String name = synth_ ? synth_->GetSampleName(false) : String();
    comboBox_->SetReadoutTextOverride(name.IsEmpty() ? String("<None>") : name);
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    const bool hasClip = element && element->GetPoolClip(currentPool_) != nullptr;
    const String path = synth_ ? synth_->GetSamplePath() : String();
    std::optional<uint32_t> colour;
    // A path without a clip means the sample is named but not loaded. An empty colour removes the
    // override once the clip arrives, which is why this runs before the early return below.
    if (!path.IsEmpty() && !hasClip)
        colour = GetPaletteColor(String("VeskSampleLoadErrorTextColor"));
    comboBox_->SetReadoutColorOverride(colour);
    if (listedPath_ && Util::Path::IsSame(*listedPath_, path))
        return;

    listedPath_ = path;
    files_.clear();
    if (!path.IsEmpty() && !Util::Path::GetParent(path).IsEmpty())
        controller_->ListSampleFilesInFolder(Util::Path::GetParent(path), files_);
    comboBox_->ClearItems();
    loadEntry_.reset();
    clearEntry_.reset();
    clearAllEntry_.reset();
    // Returns the new entry's position, so each command remembers where it landed even though some
    // commands are optional.
    const auto append = [this](const String& label) {
        comboBox_->AddItem(label);
        return unsigned(comboBox_->GetItemCount() - 1);
    };
    loadEntry_ = append(String("<Load...>"));
    if (!name.IsEmpty())
        clearEntry_ = append(String("<Clear>"));
    if (offerClearAll_)
        clearAllEntry_ = append(String("<Clear All>"));
    // With all three commands present files start at 3; with no sample name and no clear-all they
    // start at 1.
    firstFileEntry_ = unsigned(comboBox_->GetItemCount());
    for (const String& file : files_)
        append(Util::Path::GetBaseName(file));

    std::optional<unsigned> selection;
    // If the loaded file is not in the folder listing, selection stays empty and no entry is
    // marked.
    if (!path.IsEmpty())
        for (size_t i = 0; i < files_.size(); ++i)
            if (Util::Path::IsSame(files_[i], path)) {
                selection = *firstFileEntry_ + unsigned(i);
                break;
            }
    comboBox_->SetSelection(selection);
}

// Stepping depends on a sample name and not on a loaded clip, so the user can step away from a
// sample that failed to load.
void SampleSelector::UpdateStepButtons()
{
    const bool named = synth_ && !synth_->GetSampleName(false).IsEmpty();
    minus_->SetEnabled(named);
    plus_->SetEnabled(named);
}

// Falls back to the root controller's selected pool as long as no refresh has settled
// currentPool_.
uint32_t SampleSelector::ActionPool() const
{
    return initialised_ ? currentPool_ : controller_->GetSelectedPool();
}

void SampleSelector::LoadPreviousSample()
{
    controller_->LoadPreviousSampleInFolder(ActionPool());
}

void SampleSelector::LoadNextSample()
{
    controller_->LoadNextSampleInFolder(ActionPool());
}

// An empty optional never equals an index, so commands left out of the list cannot match here. The
// file branch must come last because it takes every index from the first file entry upwards.
void SampleSelector::OnItemChosen(unsigned index)
{
    if (index == loadEntry_) {
        controller_->ShowLoadSampleDialog(currentPool_);
    } else if (index == clearEntry_) {
        controller_->ClearPoolSample(currentPool_);
    } else if (index == clearAllEntry_) {
        const bool named = synth_ && !synth_->GetSampleName(false).IsEmpty();
        const char* text = named ? "This will clear the loaded sample, and it will reset all of this sample's "
                                   "control, envelope, filter and LFO settings. Are you sure you want to do this?"
                                 : "This will reset all of this sample's control, envelope, filter and LFO "
                                   "settings. Are you sure you want to do this?";
        // The question is asked even without a synth controller; only the reset itself depends on
        // one.
        if (Native::AskYesNo(GetFrame()->GetNativeWindow(), String("Confirm Clear"), String(text), false, false, 0) &&
            synth_)
            synth_->ClearPool(true);
    } else if (firstFileEntry_ && index >= *firstFileEntry_) {
        // With files starting at 3, entry 4 is files_[1]. The range test covers a list that has
        // shrunk or been emptied since.
        const size_t file = index - *firstFileEntry_;
        if (file < files_.size() && !files_[file].IsEmpty())
            controller_->LoadPoolSampleFile(files_[file], currentPool_);
    }
}

// The label's width is taken off the combo box's. At width 200 with a label 40 wide, the box
// starts at 41 and is 159 wide, ending at the right edge, while minus sits at 186 and plus at 193.
void SampleSelector::OnBoundsChanged()
{
    const int w = Width(), h = Height();
    const Window* label = comboBox_->GetLabelWindow();
    const int labelWidth = label != nullptr && !comboBox_->GetLabel().IsEmpty() ? label->Width() : 0;
    if (labelWidth > 0)
        comboBox_->SetBounds(labelWidth + 1, 2, w - labelWidth - 1, h);
    else
        comboBox_->SetBounds(0, 2, w, h);
    minus_->SetBounds(w - 14, 1, minus_->Width(), minus_->Height());
    plus_->SetBounds(w - 7, 1, plus_->Width(), plus_->Height());
}

// Copy needs a loaded clip and not just a name; paste needs a registered format that the clipboard
// currently holds.
bool SampleSelector::OnRightMouseDown(const MouseEvent&)
{
    const std::shared_ptr<Native::PopupMenu> menu = Native::PlatformSupportFactory::Instance().CreatePopupMenu();
    Native::PopupMenu::ItemInfo copy, paste;
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    copy.enabled = element && element->GetPoolClip(currentPool_) != nullptr;
    const unsigned format = controller_->GetClipboardFormat(1);
    paste.enabled = format != 0 && Util::Clipboard::HasFormat(format);
    menu->AppendItemWithInfo(String("Copy Sample"), copy);
    menu->AppendItemWithInfo(String("Paste Sample"), paste);
    const Native::NativeWindow owner = GetFrame()->GetNativeWindow();
    const std::optional<uint32_t> chosen = menu->Track(owner, Cursor::GetCursorScreenPosition());
    // Track yields the position of the chosen item, 0 for copy and 1 for paste, so the comparisons
    // below depend on the order of the two appends. Dismissing the menu yields nothing and skips
    // the refresh as well.
    if (chosen && currentPool_ < kPools) {
        void* window = GetFrame()->GetHostWindow();
        if (*chosen == 0)
            controller_->CopySampleToClipboard(window, currentPool_, true);
        else if (*chosen == 1)
            controller_->PasteSampleFromClipboard(window, currentPool_, true);
        // The controllers are refreshed before the relayout, so the view lays itself out from the
        // state after the paste.
        controller_->RefreshControllers();
        if (VeskViewBase* view = controller_->GetView())
            view->Relayout();
    }
    return true;
}

} // namespace UI
