/*
 * Builds the about box from a logo and one centred text, then lets the named layout place them.
 * The text comes from the plug-in instance when the controller has one, and otherwise from the
 * constants below.
 */
#include "vesk/panels/AboutPopup.h"

#include "vesk/controllers/VeskController.h"

#include "plugincore/Plugin.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/MultiText.h"

#include "kvbase/util/SystemInfo.h"

namespace UI {

namespace {

const char* const kProductWord = "Vesk2";
const char* const kVersion = "2.01";
constexpr int kBuild = 363;

} // namespace

AboutPopup::AboutPopup(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : VeskPopupWindow(frame, parent, name, controller, kIndex, AboutPopover)
{
    SetLayoutMode(kLayoutFullDesign);
    // The background is shared with the content notices, which stretch it: the product's name and
    // mark come from the logo those notices show too.
    new Bitmap(frame, this, String("Logo Full Bitmap"), String("UI/png/Skin/Misc/Logo_About_Full.png"), Point {},
               kLayoutNameOnly);
    versionText_ = new MultiText(frame, this, String("Version MultiText"), String(), 5u, false, Justification::kCenter,
                                 kLayoutNameOnly, GetPaletteColor(String("TextColor")), false);
    // Writes through versionText_, so it has to follow the creation of that window.
    SetVersionText();
    SetLayoutName(String("Layout_AboutPopup"));
    LoadOwnLayout();
}

AboutPopup::~AboutPopup() = default;

String AboutPopup::MakeVersionText(Plugin* plugin)
{
    const String head = String(kProductWord) + " ";
    if (plugin)
        return head + plugin->GetVersionText(true);
    // The constants give "Vesk2 v2.01.363" on the first line; the second names the platform with
    // the system's version string in brackets.
    return head + String("v%1.%2").ArgCString(kVersion).ArgInt(kBuild) + "\n" +
           String("App %1 (%2)").ArgCString("Linux").Arg(Util::GetOSVersionString());
}

void AboutPopup::SetVersionText()
{
    // A missing controller is treated like a missing plug-in, so the popup still gets its text.
    versionText_->SetText(MakeVersionText(GetController() ? GetController()->GetPluginInstance() : nullptr));
}

} // namespace UI
