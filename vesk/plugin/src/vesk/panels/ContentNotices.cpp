/*
 * Builds two notice popups from tables of texts and links. Each constructor passes its pieces, its
 * line-up rules and its setting name to the shared Build, which creates the children, loads the
 * layout, refits the texts and then closes the gaps in each sentence. The check box writes its
 * state to the settings store when it changes, and ResetReminder clears that stored state again.
 */
#include "vesk/panels/ContentNotices.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/panels/ProductLinks.h"
#include "vesk/widgets/VeskProperCheckBox.h"

#include "ui/composite/Hyperlink.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"

#include "kvbase/util/io/ConfigFile.h"

namespace UI {

namespace {

constexpr unsigned kTextFont = 8;
constexpr unsigned kLinkFont = 9;

} // namespace

ContentNotice::ContentNotice(Frame* frame, Window* parent, const String& name, VeskController* controller,
                             uint32_t index)
    : VeskPopupWindow(frame, parent, name, controller, index, AboutPopover)
{
    SetLayoutMode(kLayoutFullDesign);
}

// The steps depend on each other: children exist before the layout is loaded, sizes are fitted
// after it, and sentences are joined only once the sizes are final. The two tables are read only
// during this call, so the callers can keep them as local arrays.
void ContentNotice::Build(const Piece* pieces, size_t count, int checkBoxKey, const char* dontShowSetting,
                          const char* layout, const LineUp* lineUps, size_t lineUpCount)
{
    Frame* frame = GetFrame();
    Util::ConfigFile* settings = GetSettings();
    // The logo is created outside the piece table, so the refit loop further down does not touch
    // it.
    logo_ = new Bitmap(frame, this, String("Logo Full Bitmap"), String("UI/png/Skin/Misc/Logo_About_Full.png"),
                       Point {}, kLayoutNameOnly);
    for (size_t i = 0; i < count; ++i) {
        const Piece& piece = pieces[i];
        switch (piece.kind) {
        case Piece::Intro:
            new MultiText(frame, this, String(piece.name), String(piece.text), kTextFont, false, Justification::kLeft,
                          kLayoutNameOnly, GetPaletteColor(String("TextColor")), false);
            break;
        case Piece::Words:
            new Text(frame, this, String(piece.name), String(piece.text), kTextFont, kLayoutNameOnly, std::nullopt,
                     std::nullopt, String("TextColor"), true);
            break;
        case Piece::Link: {
            // The link starts with an empty address; ProductLinks::Apply then receives the
            // settings and the name of the page setting.
            auto* link = new Hyperlink(frame, this, String(piece.name), String(piece.text), String(),
                                       String("HyperlinkColor"), kLinkFont,
                                       piece.saved ? kLayoutNameOnly : kLayoutHidden);
            link->FitSize();
            ProductLinks::Apply(*link, settings, piece.pageSetting);
            // Key 0 leaves the link out of the tab order. Other keys must differ within a notice,
            // since assigning to a key already in use replaces the earlier window.
            if (piece.tabKey != 0)
                TabOrder()[piece.tabKey] = link;
            break;
        }
        }
    }
    dontShow_ = new VeskProperCheckBox(frame, this, String("Don't Show This Again CheckBox"),
                                       String("Don't show this again"), String(), VeskProperCheckBox::Popup);
    TabOrder()[checkBoxKey] = dontShow_;
    // The lambda keeps the bare dontShowSetting pointer, so the string must outlive the window;
    // both callers pass a static constant. The settings are fetched anew on each change, and
    // without a store the change is not saved.
    dontShow_->ValueChanged.connect([this, dontShowSetting] {
        if (Util::ConfigFile* settings = GetSettings())
            settings->SetBool(String(dontShowSetting), dontShow_->IsChecked());
    });

    SetLayoutName(String(layout));
    LoadOwnLayout();
    // The layout places the words; they keep the size of their text.
    for (size_t i = 0; i < count; ++i) {
        // Pieces are found again by name, so names must be unique within a notice, and a line-up
        // rule has to use the same spelling.
        Window* window = GetChild(String(pieces[i].name));
        if (auto* words = dynamic_cast<Text*>(window))
            words->FitToText();
        else if (auto* link = dynamic_cast<Hyperlink*>(window))
            link->FitSize();
    }
    // Each sentence stays on one line whatever its words' widths.
    for (size_t i = 0; i < lineUpCount; ++i) {
        // The rules run in table order, and each reads its predecessor's bounds as they are at
        // that moment. A window that is itself moved must therefore be listed before the one that
        // follows it.
        Window* window = GetChild(String(lineUps[i].window));
        const Window* before = GetChild(String(lineUps[i].after));
        if (!window || !before)
            continue;
        // A predecessor whose right edge is 200, with a gap of 6, puts this window at x 206 on the
        // predecessor's top; its own width and height stay. If either name is not found, the rule
        // is skipped.
        const Rect previous = before->GetBounds();
        window->SetBounds(previous.right + lineUps[i].gap, previous.top, window->Width(), window->Height());
    }
    logo_->Show();
}

FactoryContentPopup::FactoryContentPopup(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : ContentNotice(frame, parent, name, controller, kIndex)
{
    using P = Piece;
    // The order here is the order of creation. Links carry a page setting and a tab key, and a
    // trailing false marks those that are created with kLayoutHidden instead of kLayoutNameOnly.
    const Piece pieces[] = {
        {P::Intro, "Intro MultiText",
         "Please note: This installer includes only a small sampling of your new Vesk sounds and presets."},
        // The product word takes no suffix here.
        {P::Words, "Download Start Text", "Download the full Vesk sound library"},
        {P::Link, "Download Hyperlink", "here", ProductLinks::kSoundLibraryPage, 1, false},
        {P::Words, "Download End Text", "."},
        {P::Words, "You May Text", "You may also want to:"},
        {P::Link, "Purchase Hyperlink", "Purchase", ProductLinks::kSoundsPage, 3},
        {P::Words, "Purchase Text", "additional Vesk sound libraries."},
        {P::Link, "View Hyperlink", "Watch", ProductLinks::kVideosPage, 2},
        {P::Words, "View Text", "Vesk videos and tutorials."},
        {P::Words, "Support Start Text", "Questions?"},
        {P::Link, "Support Hyperlink", "Visit our Support page", ProductLinks::kSupportPage, 4, false},
        {P::Words, "Support End Text", "."},
    };
    // "Download Hyperlink" comes before "Download End Text" because the full stop is placed from
    // the link's new right edge; the support sentence works the same way. Words are 6 pixels
    // apart, a closing full stop only 1.
    const LineUp lineUps[] = {
        {"Download Hyperlink", "Download Start Text", 6}, {"Download End Text", "Download Hyperlink", 1},
        {"Purchase Text", "Purchase Hyperlink", 6},       {"View Text", "View Hyperlink", 6},
        {"Support Hyperlink", "Support Start Text", 6},   {"Support End Text", "Support Hyperlink", 1},
    };
    // The links take tab keys 1 to 4, which leaves 5 for the check box.
    Build(pieces, std::size(pieces), 5, kDontShowSetting, "Layout_FactoryContentPopup", lineUps, std::size(lineUps));
}

FactoryContentPopup::~FactoryContentPopup() = default;

void FactoryContentPopup::ResetReminder()
{
    // Only the stored flag is written here; without a settings store the call does nothing.
    if (Util::ConfigFile* settings = GetSettings())
        settings->SetBool(String(kDontShowSetting), false);
}

AdditionalSoundsPopup::AdditionalSoundsPopup(Frame* frame, Window* parent, const String& name,
                                             VeskController* controller)
    : ContentNotice(frame, parent, name, controller, kIndex)
{
    using P = Piece;
    const Piece pieces[] = {
        {P::Intro, "Intro MultiText", "We hope you're enjoying Tolvane Vesk! You may also want to:"},
        {P::Link, "Purchase Hyperlink", "Purchase", ProductLinks::kSoundsPage, 1},
        {P::Words, "Purchase Text", "additional Vesk sound libraries."},
        {P::Link, "View Hyperlink", "Watch", ProductLinks::kVideosPage, 2},
        {P::Words, "View Text", "Vesk videos and tutorials."},
        {P::Words, "Support Start Text", "Questions?"},
        {P::Link, "Support Hyperlink", "Visit our Support page", ProductLinks::kSupportPage, 3, false},
        {P::Words, "Support End Text", "."},
    };
    // The support link again precedes its full stop, which depends on the link's final place. The
    // word gap is 7 pixels in this notice.
    const LineUp lineUps[] = {
        {"Purchase Text", "Purchase Hyperlink", 7},
        {"View Text", "View Hyperlink", 7},
        {"Support Hyperlink", "Support Start Text", 7},
        {"Support End Text", "Support Hyperlink", 1},
    };
    // Three links use tab keys 1 to 3, so the check box takes 4.
    Build(pieces, std::size(pieces), 4, kDontShowSetting, "Layout_AdditionalSoundsPopup", lineUps, std::size(lineUps));
}

AdditionalSoundsPopup::~AdditionalSoundsPopup() = default;

void AdditionalSoundsPopup::ResetReminder()
{
    Util::ConfigFile* settings = GetSettings();
    if (!settings)
        return;
    settings->SetBool(String(kDontShowSetting), false);
    // The counters go back to 0 together with the flag, so no earlier launch count or shown time
    // outlasts the reset.
    for (const char* count :
         {"AdditionalSoundsLaunchCount", "AdditionalSoundsLastShownLaunchCount", "AdditionalSoundsLastShownTime"})
        settings->SetUInt(String(count), 0);
}

} // namespace UI
