/*
 * Builds the Vennic RT notice and keeps its status lines in step with the engine. The constructor
 * creates the controls, loads the layout, places the support link and then subscribes to the
 * stretch settings and quality signals, both of which lead to Refresh. Refresh reads the current
 * numbers from the controller and its element each time, so nothing is cached between calls. The
 * "don't show" choice lives in the settings store: the check box writes it and ShowIfAllowed reads
 * it before asking the popup manager to show the notice.
 */
#include "vesk/panels/VennicRTPopup.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/PopupManagerBase.h"
#include "vesk/panels/ProductLinks.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "ui/composite/Hyperlink.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"

#include "kvbase/util/io/ConfigFile.h"

namespace UI {

namespace {

// The options screen's popup index.
constexpr uint32_t kOptionsPopup = 0;

} // namespace

VennicRTPopup::VennicRTPopup(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : VeskPopupWindow(frame, parent, name, controller, kIndex, VennicRTPopover)
{
    SetLayoutMode(kLayoutFullDesign);
    const std::optional<uint32_t> textColor = GetPaletteColor(String("TextColor"));
    const auto text = [&](const char* childName, const char* content) {
        return new MultiText(frame, this, String(childName), String(content), 1u, false, Justification::kLeft,
                             kLayoutNameOnly, textColor, false);
    };
    text("Intro MultiText",
         "Vennic RT is a powerful algorithm which preserves the timing of your samples when you play them.");
    // The status lines start empty and are kept as members, because Refresh fills them at the end
    // of the constructor and again on each signal.
    optionsStatus_ = text("Options Status MultiText", "");
    loadedStatus_ = text("Loaded Status MultiText", "");
    quality_ = text("Quality MultiText", "");
    text("Options MultiText",
         "In the options screen, you can adjust these settings to keep Vennic RT performing well on your machine.");

    auto* showOptions = new VeskProperPushButton(frame, this, String("Show Options Button"), String("Show Options"));
    // Keys 1 to 4 set the keyboard order from top to bottom; GetTabOrder walks them in ascending
    // order and adds the close button last.
    TabOrder()[1] = showOptions;
    showOptions->Clicked.connect([this] {
        if (PopupManagerBase* manager = GetPopupManager())
            manager->ShowPopup(kOptionsPopup);
    });
    auto* help = new VeskProperPushButton(frame, this, String("Help Button"), String("Learn More"));
    TabOrder()[2] = help;
    help->Clicked.connect([this] {
        if (GetController() && GetController()->GetView())
            GetController()->GetView()->OpenHelpResource(0);
    });

    auto* supportText = new Text(frame, this, String("Support Start Text"), String("Questions?"), 1u, kLayoutNameOnly,
                                 std::nullopt, std::nullopt, String("TextColor"), true);
    auto* support = new Hyperlink(frame, this, String("Support Hyperlink"), String("Visit our Support page"), String(),
                                  String("HyperlinkColor"), 17u, kLayoutHidden);
    ProductLinks::Apply(*support, GetSettings(), ProductLinks::kSupportPage);
    TabOrder()[3] = support;

    dontShow_ = new VeskProperCheckBox(frame, this, String("Don't Show This Again CheckBox"),
                                       String("Don't show this again"), String(), VeskProperCheckBox::Popup);
    TabOrder()[4] = dontShow_;
    // Set before the connection, so that reading the setting never writes it back.
    dontShow_->SetChecked(ReadDontShow());
    dontShow_->ValueChanged.connect([this] { OnDontShowToggled(); });

    SetLayoutName(String("Layout_VennicRTPopup"));
    LoadOwnLayout();
    // The layout leaves the link out: it continues the support sentence, both as wide as their
    // words, so that neither is cut whatever the font.
    supportText->FitToText();
    const Rect start = supportText->GetBounds();
    // The link starts 6 pixels past the sentence's right edge, on the same top line. The width
    // passed here is only a starting value, which FitSize replaces with that of the link's own
    // words.
    support->SetBounds(start.right + 6, start.top, start.Width(), start.Height());
    support->FitSize();

    if (controller) {
        // Both connections are scoped members, so they end with the popup and a later signal
        // cannot call Refresh on a destroyed object.
        if (const std::shared_ptr<DSP::Vesk::VeskElement> element = controller->GetVeskElement())
            stretchSettingsConnection_ = element->GetTimeStretchSettingsChangedSignal().connect([this] { Refresh(); });
        qualityConnection_ = controller->VennicRTQualityChanged.connect([this] { Refresh(); });
    }
    Refresh();
}

VennicRTPopup::~VennicRTPopup() = default;

bool VennicRTPopup::ReadDontShow() const
{
    const Util::ConfigFile* settings = GetSettings();
    // Without a store, or with no value in it, the answer is false and the notice may be shown.
    return settings && settings->GetBool(String(kDontShowSetting), false);
}

bool VennicRTPopup::ShowIfAllowed()
{
    if (ReadDontShow())
        return false;
    PopupManagerBase* manager = GetController() && GetController()->GetView() ? GetPopupManager() : nullptr;
    if (!manager)
        return false;
    // The manager ignores a popup that is already visible, so true also covers the case where the
    // notice was open before the call.
    manager->ShowPopup(kIndex);
    return true;
}

void VennicRTPopup::ResetDontShow()
{
    if (Util::ConfigFile* settings = GetSettings())
        settings->SetBool(String(kDontShowSetting), false);
}

void VennicRTPopup::OnDontShowToggled()
{
    if (Util::ConfigFile* settings = GetSettings())
        settings->SetBool(String(kDontShowSetting), dontShow_->IsChecked());
}

void VennicRTPopup::Refresh()
{
    VeskController* controller = GetController();
    if (!controller)
        return;
    const uint32_t instances = controller->GetVennicRTInstances();
    const auto octaves = static_cast<uint32_t>(controller->GetVennicRTOctaves());
    const uint32_t textColor = GetPaletteColor(String("TextColor")).value_or(0xFFFFFFFFu);

    // The second argument carries the plural ending and the verb together: 1 instance and 2
    // octaves give "1 instance is available over a +/-2 octave range.", 4 instances give "4
    // instances are available".
    optionsStatus_->SetText(String("%1 instance%2 available over a +/-%3 octave range.")
                                .ArgUInt(instances)
                                .ArgCString(instances < 2 ? " is" : "s are")
                                .ArgUInt(octaves));
    quality_->SetText(String(controller->IsVennicRTHighQuality()
                                 ? "Vennic RT is in high quality mode, which requires increased CPU power."
                                 : "Vennic RT is not in high quality mode."));
    quality_->SetColor(textColor);

    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller->GetVeskElement();
    const uint32_t loaded = element ? element->CountReadyPools() : 0;
    // This case must return before the division below, which would otherwise divide by zero. A
    // missing element counts as no loaded samples.
    if (loaded == 0) {
        loadedStatus_->SetText(String("No loaded samples have Vennic RT enabled."));
        loadedStatus_->SetColor(textColor);
        return;
    }
    // The instances are shared evenly between the loaded samples and the remainder is dropped: 8
    // instances for 3 samples leave 2 voices, while 4 instances for 5 samples leave 0 and lead to
    // the warning.
    const uint32_t voices = instances / loaded;
    const char* const samples = loaded == 1 ? " is" : "s are";
    if (voices > 0) {
        loadedStatus_->SetText(String("%1 loaded sample%2 using Vennic RT, so only %3 voice%4 available.")
                                   .ArgUInt(loaded)
                                   .ArgCString(samples)
                                   .ArgUInt(voices)
                                   .ArgCString(voices == 1 ? " is" : "s are"));
        // The colour is set again in each branch, because an earlier Refresh may have left the
        // line in the warning colour.
        loadedStatus_->SetColor(textColor);
    } else {
        loadedStatus_->SetText(String("%1 loaded sample%2 using Vennic RT, so no voices are available. You can "
                                      "raise the limit in the Options screen.")
                                   .ArgUInt(loaded)
                                   .ArgCString(samples));
        // A palette without the warning colour falls back to the normal text colour, so the
        // message still appears.
        loadedStatus_->SetColor(GetPaletteColor(String("VeskVennicRTWarning")).value_or(textColor));
    }
}

} // namespace UI
