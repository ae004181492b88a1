#include "vesk/panels/AboutPopup.h"

#include "vesk/controllers/VeskController.h"

#include "plugincore/Plugin.h"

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
    versionText_ = new MultiText(frame, this, String("Version MultiText"), String(), 5u, false,
                                 Justification::kCenter, kLayoutNameOnly, GetPaletteColor(String("TextColor")), false);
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
    return head + String("v%1.%2").ArgCString(kVersion).ArgInt(kBuild) + "\n" +
           String("App %1 (%2)").ArgCString("Linux").Arg(Util::GetOSVersionString());
}

void AboutPopup::SetVersionText()
{
    versionText_->SetText(MakeVersionText(GetController() ? GetController()->GetPluginInstance() : nullptr));
}

} // namespace UI
