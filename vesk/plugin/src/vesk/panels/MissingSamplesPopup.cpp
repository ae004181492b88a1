/*
 * Lists the sample file of each pool, shows whether it was found, and offers to reload, replace or
 * forget it. Refresh derives the whole display from the controllers and the synth element, and the
 * popup keeps no state of its own about the files. The button actions change the pool through the
 * controllers and then ask the controller to refresh its controllers; they do not touch the texts
 * or icons themselves. The vectors of controls run in parallel, with the pool as index.
 */
#include "vesk/panels/MissingSamplesPopup.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/panels/PopupManagerBase.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "vesk/synth/Global.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"

#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"

namespace UI {

namespace {

constexpr uint32_t kPools = 4;
constexpr unsigned kFont = 10;

// While a repair loads a file the pool's saved selection stays; afterwards loads clear
// selections again as the global "ClearSelections" says, however the repair ended.
class KeepSelectionsWhileLoading {
public:
    explicit KeepSelectionsWhileLoading(VeskController* controller) : controller_(controller)
    {
        if (controller_)
            controller_->SetClearSelections(false);
    }
    // Restores from the global setting and not from a remembered earlier value. If there is no
    // global element, or the parameter is not a boolean, clearing is switched back on. Running in
    // a destructor covers each way out of a repair.
    ~KeepSelectionsWhileLoading()
    {
        if (!controller_)
            return;
        bool clear = true;
        if (const std::shared_ptr<DSP::Vesk::Global> global = controller_->GetGlobalElement()) {
            const DSP::ElementParamValue value = global->GetParamValue(1, String("ClearSelections"));
            if (const bool* flag = std::get_if<bool>(&value))
                clear = *flag;
        }
        controller_->SetClearSelections(clear);
    }
    // A copy would run the destructor a second time and could turn clearing back on while the load
    // is still going.
    KeepSelectionsWhileLoading(const KeepSelectionsWhileLoading&) = delete;
    KeepSelectionsWhileLoading& operator=(const KeepSelectionsWhileLoading&) = delete;

private:
    VeskController* controller_;
};

} // namespace

MissingSamplesPopup::MissingSamplesPopup(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : VeskPopupWindow(frame, parent, name, controller, kIndex, MissingSamples)
{
    SetLayoutMode(kLayoutFullDesign);
    for (uint32_t pool = 0; pool < kPools; ++pool) {
        const unsigned number = pool + 1;
        labels_.push_back(new Text(frame, this, String("Pool %1 Label").ArgUInt(number),
                                   String("Sample %1:").ArgUInt(number), kFont, kLayoutNameOnly, std::nullopt,
                                   std::nullopt, String("TextColor"), false));
        samples_.push_back(new Text(frame, this, String("Pool %1 Sample").ArgUInt(number), String(), kFont,
                                    kLayoutNameOnly, std::nullopt, std::nullopt, String("TextColor"), false));
        // Makes one button of the row and ties it to the given action with the pool fixed. The key
        // is offset by ten per pool: Change for pool 2 gets 20 + 102 = 122. The highest is 133,
        // which leaves 200 for Close as the last.
        const auto button = [&](const char* pattern, const char* caption, int key,
                                void (MissingSamplesPopup::*act)(uint32_t)) {
            auto* made = new VeskProperPushButton(frame, this, String(pattern).ArgUInt(number), String(caption));
            TabOrder()[int(10 * pool) + key] = made;
            made->Clicked.connect([this, act, pool] { (this->*act)(pool); });
            return made;
        };
        reload_.push_back(button("Reload Button %1", "Reload", 101, &MissingSamplesPopup::Reload));
        change_.push_back(button("Change Button %1", "Change...", 102, &MissingSamplesPopup::Change));
        clear_.push_back(button("Clear Button %1", "Clear", 103, &MissingSamplesPopup::Clear));
        checks_.push_back(new Bitmap(frame, this, String("Checkmark %1").ArgUInt(number),
                                     String("UI/png/Skin/Icons/greencheck.png"), Point {}, kLayoutNameOnly));
        crosses_.push_back(new Bitmap(frame, this, String("Red X %1").ArgUInt(number),
                                      String("UI/png/Skin/Icons/redX.png"), Point {}, kLayoutNameOnly));
    }
    auto* close = new VeskProperPushButton(frame, this, String("Close PushButton"), String("Close"));
    TabOrder()[200] = close;
    close->Clicked.connect([this] {
        if (PopupManagerBase* manager = GetPopupManager())
            manager->ClosePopup(kIndex);
    });

    SetLayoutName(String("Layout_MissingSamplesPopup"));
    LoadOwnLayout();
    // The sample texts are placed from the label bounds, so this must come after the layout has
    // set those. With a right edge of 400 and a label ending at 80, the text starts at 85 and is
    // 282 wide; it ends at 367, and the 33 left over make room for the check or cross.
    const int right = LocalBounds().right;
    for (uint32_t pool = 0; pool < kPools; ++pool) {
        const Rect label = labels_[pool]->GetBounds();
        samples_[pool]->SetBounds(label.right + 5, label.top, right - label.right - 38, label.Height());
    }
    Refresh();
}

MissingSamplesPopup::~MissingSamplesPopup() = default;

// Gives the path in the platform's own form for display, or an empty string when there is no
// controller or no synth controller for the pool. Callers read empty as no file chosen.
String MissingSamplesPopup::PoolPath(uint32_t pool) const
{
    const std::shared_ptr<SynthController> synth = GetController() ? GetController()->GetSynthController(pool, true)
                                                                   : nullptr;
    return synth ? Util::Path::ToNative(synth->GetSamplePath()) : String();
}

// Can be called at any time after construction and without a controller; the rows then show no
// path, and only Change stays enabled.
void MissingSamplesPopup::Refresh()
{
    VeskController* controller = GetController();
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller ? controller->GetVeskElement() : nullptr;
    for (uint32_t pool = 0; pool < kPools; ++pool) {
        Text* text = samples_[pool];
        const String path = PoolPath(pool);
        // A path too wide for its field is shortened and the tooltip holds it in full. One that
        // fits clears the tooltip, which could otherwise still show an earlier path.
        if (text->MeasureString(path) > text->Width()) {
            text->SetText(text->Elide(path, text->Width(), 1));
            text->SetToolTip(path);
        } else {
            text->SetText(path.IsEmpty() ? String("<None>") : path);
            text->SetToolTip(String());
        }
        // Missing means that the element is still waiting for the pool's clip; the disk is not
        // checked here. Without an element nothing counts as missing.
        const bool missing = element && element->IsPoolAwaitingClip(pool);
        const char* colourName = path.IsEmpty() ? "TextColor"
                                 : missing      ? "VeskSampleLoadErrorTextColor"
                                                : "VeskSampleLoadSuccessTextColor";
        if (const std::optional<uint32_t> colour = GetPaletteColor(String(colourName))) {
            // The palette value carries alpha in its top byte, and the text takes colour and alpha
            // separately. 0x80FF0000 becomes the opaque colour 0xFFFF0000 with an alpha of 128. If
            // the palette lacks the name, the text keeps its previous colour.
            text->SetColor(*colour | 0xFF000000u);
            text->SetAlpha(static_cast<uint8_t>(*colour >> 24));
        }
        const bool hasClip = element && element->GetPoolClip(pool) != nullptr;
        // Reload needs a path to load from and is pointless once the pool holds a clip. Clear
        // needs only a path, so a file that was found can be dropped too.
        reload_[pool]->SetEnabled(!path.IsEmpty() && !hasClip);
        change_[pool]->SetEnabled(true);
        clear_[pool]->SetEnabled(!path.IsEmpty());

        const Rect at = text->GetBounds();
        // Measured from the text as shown, shortened or "<None>", so it must follow SetText. With
        // the field at 85 and a text 100 wide, the check goes to 193 and the cross to 195.
        const int width = text->MeasureString(text->GetLabelText());
        checks_[pool]->SetPosition(at.left + width + 8, at.top + 1);
        crosses_[pool]->SetPosition(at.left + width + 10, at.top + 3);
        const auto show = [](Window* window, bool shown) { shown ? window->Show() : window->Hide(); };
        // At most one of the two icons is visible, and neither when the pool has no path.
        show(checks_[pool], !path.IsEmpty() && !missing);
        show(crosses_[pool], !path.IsEmpty() && missing);
    }
}

// Tries the stored path again without asking for another. A file that is absent only brings up a
// message and changes nothing in the pool.
void MissingSamplesPopup::Reload(uint32_t pool)
{
    VeskController* controller = GetController();
    if (!controller)
        return;
    // Lives to the end of the function, so clearing stays off during the load, the error message
    // and the refresh.
    const KeepSelectionsWhileLoading keep(controller);
    // The normalized form is used for the disk check and the load; the message below turns it back
    // into the native form for the user.
    const String path = Util::Path::Normalize(PoolPath(pool));
    const Native::NativeWindow owner = GetFrame()->GetNativeWindow();
    if (!path.IsEmpty() && Util::File::Exists(path)) {
        controller->LoadPoolSampleFile(path, pool);
        const std::shared_ptr<DSP::Vesk::VeskElement> element = controller->GetVeskElement();
        // Success is judged by the pool's state after the load: if the element still waits for the
        // clip, the file was there but could not be used. The controllers are refreshed in either
        // case.
        if (element && element->IsPoolAwaitingClip(pool))
            Native::ShowMessageBox(
                owner, String("Load Error"),
                String("The sample failed to load again. Please make sure the file is not corrupted."), false, 0);
        controller->RefreshControllers();
    } else {
        Native::ShowMessageBox(owner, String("Missing Sample"),
                               String("The sample is still missing. Please place the file here: '%1' and try again.")
                                   .Arg(Util::Path::ToNative(path)),
                               false, 0);
    }
}

void MissingSamplesPopup::Change(uint32_t pool)
{
    VeskController* controller = GetController();
    if (!controller)
        return;
    // The guard ends with this function, so it covers a load that finishes inside the dialog call.
    const KeepSelectionsWhileLoading keep(controller);
    if (const std::shared_ptr<SynthController> synth = controller->GetSynthController(pool, true))
        synth->ShowLoadSampleDialog();
    // Runs whether or not a file was chosen, since the dialog's outcome is not looked at.
    controller->RefreshControllers();
}

// Two cases: a pool with a loaded clip is cleared through its synth controller, while one that
// only names a file has that path emptied on the element. No guard is held here, as neither branch
// starts a file load.
void MissingSamplesPopup::Clear(uint32_t pool)
{
    VeskController* controller = GetController();
    if (!controller)
        return;
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller->GetVeskElement();
    if (element && element->GetPoolClip(pool)) {
        if (const std::shared_ptr<SynthController> synth = controller->GetSynthController(pool, true))
            synth->ClearPool(false);
    } else if (element) {
        // Forgets only the file the pool names; its settings stay.
        element->SetPoolFilePath(pool, {});
    }
    controller->RefreshControllers();
}

} // namespace UI
