/*
 * Builds the picker strip: a button for each pool, All and Mix buttons, a compact mixer switch,
 * and mute and solo buttons for each pool. Clicks go to the controller or the popup manager, and
 * Refresh brings the controller's docked panel, selected pool and mixer state back to the buttons.
 * The pool buttons also show whether their pool holds a clip. That state is cached in hasSample_,
 * so images are replaced only on a change or when forced.
 */
#include "vesk/views/GenPickerView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/PopupManagerBase.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/views/PoolMenu.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/ButtonGroup.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/OnOffButton.h"
#include "ui/core/Frame.h"

#include "kvbase/util/params/BoolParam.h"

namespace UI {

namespace {

// Group ids 0 to 3 are the pools themselves, so OnPickerSelected can use an id as a pool number;
// All takes the next one.
constexpr unsigned kAllId = 4;

// Fills the number into the pattern: "pool_%1_select_on_up.png" with 2 gives
// "pool_2_select_on_up.png" in the global buttons folder.
String GlobalImage(const char* pattern, size_t number)
{
    return String("UI/png/Skin/Buttons/Global/") + String(pattern).ArgUInt(unsigned(number));
}

void SetImages(OnOffButton& button, const String& on, const String& onPressed, const String& off,
               const String& offPressed)
{
    button.SetImages(GetImageResource(on), GetImageResource(onPressed), GetImageResource(off),
                     GetImageResource(offPressed));
}

} // namespace

GenPickerView::GenPickerView(Frame* frame, Window* parent, VeskController* controller)
    : Window(frame, parent, String("GenPickerView")), controller_(controller)
{
    SetLayoutMode(kLayoutOwnFile);
    background_ = new Bitmap(frame, this, String("Background Bitmap"),
                             String("UI/png/Skin/Backgrounds/global_poolarea_background.png"), {0, 0}, kLayoutNameOnly);
    group_ = new ButtonGroup(this, String("GenPickerView Full Button Group"), true);
    Track(group_->Selected.connect([this](unsigned id) { OnPickerSelected(id); }));

    for (size_t n = 1; n <= kPools; ++n) {
        // The null parameter leaves the button unbound: its state comes from the group and from
        // Refresh. The cast tells the compiler which constructor is meant.
        auto* button = new OnOffButton(frame, this, String("%1 Full Picker Button").ArgUInt(unsigned(n)),
                                       Button::Toggle, static_cast<Controller::BoolParam*>(nullptr));
        SetImages(*button, GlobalImage("pool_%1_select_on_up.png", n), GlobalImage("pool_%1_select_on_down.png", n),
                  GlobalImage("pool_%1_select_dimmed.png", n), GlobalImage("pool_%1_select_off_down.png", n));
        // Starts as if the pool were empty; the forced Refresh at the end of the constructor puts
        // in the right image.
        offImages_[n - 1] = GlobalImage("pool_%1_select_dimmed.png", n);
        button->SetToolTip(String("Show the %1%2 window").Arg(String("Sample ")).ArgUInt(unsigned(n)));
        const uint32_t pool = uint32_t(n - 1);
        Track(button->RightClicked.connect([this, pool] { ShowPoolMenu(pool); }));
        group_->Add(button, unsigned(n - 1));
        picker_[n - 1] = button;
        // Pool buttons get 100, 110, 120 and 130; All and Mix follow with 140 and 150.
        ids_[int(100 + 10 * (n - 1))] = button;
    }

    const auto textButton = [&](const char* which, const char* tip) {
        auto* button = new VeskProperOnOffButton(frame, this, String("%1 Full Picker Button").Arg(String(which)),
                                                 String(which), VeskProperOnOffButton::GlobalSmall,
                                                 static_cast<Controller::BoolParam*>(nullptr));
        button->SetToolTip(String(tip));
        return button;
    };
    picker_[4] = textButton("All", "Shows all four sample spectograms at once");
    auto* mix = textButton("Mix", "Shows all four sample control panels and the master panel in a separate window");
    picker_[5] = mix;
    group_->Add(picker_[4], kAllId);
    // Mix stays out of the group, so it can be lit beside a pool or All. It does not flip itself
    // on a click; Refresh lights it from the mixer's real visibility.
    mix->toggleEnabled = false;
    Track(mix->clickedSignal.connect([this] { OnMixClicked(); }));
    ids_[140] = picker_[4];
    ids_[150] = picker_[5];

    // A switch for the compact mixer that floats below the picker; it shows the popup's state.
    liteMixer_ = new VeskProperOnOffButton(frame, this, String("Lite Mixer Button"), String("Lite"),
                                           VeskProperOnOffButton::Plain, static_cast<Controller::BoolParam*>(nullptr));
    liteMixer_->SetToolTip(String("Shows the compact mixer of the four samples"));
    Track(liteMixer_->clickedSignal.connect([this] { OnLiteMixerClicked(); }));

    const String prefix = String("dsp.") + "Vesk Element" + ".";
    for (size_t p = 0; p < kPools; ++p) {
        const auto make = [&](const char* name, const char* parameter, const char* base) {
            // The button name counts from 1 and the parameter from 0: the first pool's "1 Lite
            // Mute Button" is bound to "dsp.Vesk Element.Pool_0_Mute".
            auto* button = new OnOffButton(frame, this, String(name).ArgUInt(unsigned(p + 1)), Button::Toggle,
                                           prefix + String(parameter).ArgUInt(unsigned(p)));
            const String images = String("UI/png/Skin/Buttons/Global/") + base;
            SetImages(*button, images + "_on_up.png", images + "_on_down.png", images + "_off_up.png",
                      images + "_off_down.png");
            // A mute or solo change may change what the pool buttons show.
            if (Controller::BoolParam* param = button->GetController())
                Track(param->valueChanged.connect([this](const bool&) { OnMuteSoloChanged(); }));
            return button;
        };
        mute_[p] = make("%1 Lite Mute Button", "Pool_%1_Mute", "mute");
        solo_[p] = make("%1 Lite Solo Button", "Pool_%1_Solo", "solo");
        // Within each pool's block of ten, solo ends in 2 and mute in 3, so the second pool has
        // 312 and 313.
        ids_[int(303 + 10 * p)] = mute_[p];
        ids_[int(302 + 10 * p)] = solo_[p];
    }

    // The view takes its size from the background image, so this has to follow the making of the
    // bitmap.
    Resize({background_->Width(), background_->Height()});
    SetLayoutName(String("Layout_GenPickerView"));
    LoadOwnLayout();
    // Forced, because hasSample_ does not yet describe images that were installed from it.
    Refresh(true);
}

GenPickerView::~GenPickerView() = default;

// Docked panel 0 lights the selected pool's button and 1 lights All; with another panel no button
// of the group is lit.
void GenPickerView::Refresh(bool force)
{
    switch (controller_->GetDockedPanel()) {
    case 0:
        group_->SelectId(controller_->GetSelectedPool());
        break;
    case 1:
        group_->SelectId(kAllId);
        break;
    default:
        group_->Select(nullptr);
        break;
    }
    picker_[5]->SetOn(controller_->IsUndockedMixerVisible());
    UpdatePoolImages(force);
}

void GenPickerView::UpdatePoolImages(bool force)
{
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    for (size_t p = 0; p < kPools; ++p) {
        // Without an element every pool counts as empty.
        const bool hasSample = element && element->GetPoolClip(uint32_t(p)) != nullptr;
        if (!force && hasSample == hasSample_[p])
            continue;
        hasSample_[p] = hasSample;
        InstallPoolImages(p, hasSample);
    }
}

void GenPickerView::InstallPoolImages(size_t p, bool hasSample)
{
    const size_t n = p + 1;
    // Only the released off image depends on the clip: "off_up" with one, "dimmed" without. The
    // other three images are the same in both cases.
    offImages_[p] = GlobalImage(hasSample ? "pool_%1_select_off_up.png" : "pool_%1_select_dimmed.png", n);
    SetImages(*picker_[p], GlobalImage("pool_%1_select_on_up.png", n), GlobalImage("pool_%1_select_on_down.png", n),
              offImages_[p], GlobalImage("pool_%1_select_off_down.png", n));
    picker_[p]->InvalidateAll();
}

// Adds to the end of the list and keeps what the caller already put there.
void GenPickerView::AppendIdentifiedWindows(std::vector<Window*>& list) const
{
    for (const auto& [id, window] : ids_)
        list.push_back(window);
}

// For a pool the single-pool panel is docked first and the pool selected after it. Ids above
// kAllId do nothing.
void GenPickerView::OnPickerSelected(unsigned id)
{
    if (id < kPools) {
        controller_->SetDockedPanel(0);
        controller_->SelectPool(id);
    } else if (id == kAllId) {
        controller_->SetDockedPanel(1);
    }
}

void GenPickerView::OnMixClicked()
{
    // Inverts the controller's state rather than the button's, so the two cannot drift apart.
    controller_->SetUndockedMixerVisible(!controller_->IsUndockedMixerVisible());
}

void GenPickerView::OnMuteSoloChanged()
{
    UpdatePoolImages(false);
}

void GenPickerView::OnLiteMixerClicked()
{
    VeskViewBase* view = controller_->GetView();
    PopupManagerBase* popups = view != nullptr ? view->GetPopupManager() : nullptr;
    if (popups == nullptr) {
        // With no popup to show, the switch goes back to off whatever the click did to it.
        liteMixer_->SetOn(false);
        return;
    }
    if (popups->IsPopupVisible(kLiteMixerPopup))
        popups->ClosePopup(kLiteMixerPopup);
    else
        popups->ShowPopup(kLiteMixerPopup);
    // Asks the manager again instead of assuming success, so the switch stays off if the popup did
    // not open.
    ShowLiteMixerOpen(popups->IsPopupVisible(kLiteMixerPopup));
}

void GenPickerView::ShowLiteMixerOpen(bool open)
{
    // Writes only on a difference, which spares a needless state change.
    if (liteMixer_->IsOn() != open)
        liteMixer_->SetOn(open);
}

void GenPickerView::ShowPoolMenu(uint32_t pool)
{
    // Keeps its default values when the pool has no controller, and the menu is shown all the
    // same.
    PoolMenu::State state;
    if (const std::shared_ptr<PoolController> poolController = controller_->GetPoolController(pool))
        state = PoolMenu::State::Of(poolController->GetClip() != nullptr, poolController->GetSample().get());
    Frame* frame = GetFrame();
    PoolMenu::Show(*controller_, pool, state, frame->GetNativeWindow(), frame->GetHostWindow());
}

} // namespace UI
