/*
 * Turns a pool's state and the clipboard's contents into a native menu and carries out the
 * position the user picks. Show is the whole path: Build makes the menu, Track waits for a choice,
 * and Run maps the chosen position to a controller call. Positions are the only link between Build
 * and Run, so the rows of the item table and the Item values have to stay in step. The same State
 * serves both ends, so the root note that gets set comes from the frequency shown in the label.
 */
#include "vesk/views/PoolMenu.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/synth/pools/Sample.h"

#include "ui/platform/NativeMenu.h"

#include "kvbase/util/Clipboard.h"

#include <algorithm>
#include <cmath>

namespace UI::PoolMenu {

namespace {

constexpr float kRootNoteMin = 0.0f;
constexpr float kRootNoteMax = 127.0f;
constexpr uint32_t kPools = 4;

// A format of 0 means there is none for this kind, so the clipboard isn't asked about it.
bool Offered(VeskController& controller, int32_t kind)
{
    const unsigned format = controller.GetClipboardFormat(kind);
    return format != 0 && Util::Clipboard::HasFormat(format);
}

} // namespace

// Copies what the menu needs out of the sample, so the state holds no pointer to it. With null the
// frequency stays 0 and extracted stays false.
State State::Of(bool hasSample, const DSP::Vesk::Sample* extracted)
{
    State state;
    state.hasSample = hasSample;
    if (extracted != nullptr) {
        state.extracted = true;
        state.frequency = extracted->GetRootFrequency();
        state.noteName = extracted->GetRootNoteName();
    }
    return state;
}

std::optional<float> RootNoteFor(float frequency)
{
    // Tested before the logarithm: a negative frequency would give NaN, which clamp lets through,
    // and 0 would give minus infinity and end up as note 0.
    if (!std::isfinite(frequency) || frequency <= 0.0f)
        return std::nullopt;
    // The factor is 1 / 8.1757989, the frequency of note 0, and 1.4426950 is 1 / ln 2, which turns
    // the natural logarithm into base 2. 440 Hz gives 69 and 450 Hz about 69.39, as nothing is
    // rounded; 20000 Hz would give about 135 and is held to 127.
    const double x = double(frequency) * 0.12231220585508575;
    const double note = std::log(x) * 1.4426950408889536 * 12.0;
    return std::clamp(float(note), kRootNoteMin, kRootNoteMax);
}

std::shared_ptr<Native::PopupMenu> Build(VeskController& controller, const State& state)
{
    std::shared_ptr<Native::PopupMenu> menu = Native::PlatformSupportFactory::Instance().CreatePopupMenu();
    const bool extracted = state.extracted;
    String rootNote = String("Set Auto-detected Root Note%1");
    // The placeholder is filled in both cases, so a bare %1 never reaches the menu. A note name of
    // A4 at 440 Hz gives "Set Auto-detected Root Note (A4 440 Hz)".
    rootNote = extracted ? rootNote.Arg(
                               String(" (%1 %2 Hz)").Arg(state.noteName).Arg(String::NumberFloat(state.frequency, 0)))
                         : rootNote.Arg(String());
    // A row's index is the position Run receives, and a null label is a separator that uses up a
    // position too: 4, 9, 12 and 14. A row added or moved here needs the same change in Item. The
    // numbers passed to Offered are clipboard kinds, not positions.
    const struct {
        const char* label;
        bool enabled;
    } items[] = {{"Copy Sample", state.hasSample},
                 {"Copy Sample and Selection", state.hasSample},
                 {"Copy Parameters", true},
                 {"Copy All", state.hasSample},
                 {nullptr, false},
                 {"Paste Sample", Offered(controller, 1)},
                 {"Paste Sample and Selection", Offered(controller, 0)},
                 {"Paste Parameters", Offered(controller, 2)},
                 {"Paste All", Offered(controller, 3)},
                 {nullptr, false},
                 {"Load Sample...", true},
                 {"Clear Sample", state.hasSample},
                 {nullptr, false},
                 {"Set Loop Points to Selection", extracted},
                 {nullptr, false},
                 {"", extracted}};
    for (const auto& item : items) {
        if (item.label == nullptr) {
            menu->AppendSeparator();
            continue;
        }
        Native::PopupMenu::ItemInfo info;
        info.enabled = item.enabled;
        menu->AppendItemWithInfo(*item.label != 0 ? String(item.label) : rootNote, info);
    }
    return menu;
}

void Run(VeskController& controller, uint32_t pool, uint32_t item, const State& state, void* window)
{
    if (pool >= kPools)
        return;
    const std::shared_ptr<SynthController> synth = controller.GetSynthController(pool, true);
    switch (item) {
    case kCopySample:
        // True copies the sample alone, false takes the selection along; the paste calls below use
        // the flag the same way.
        controller.CopySampleToClipboard(window, pool, true);
        break;
    case kCopySampleAndSelection:
        controller.CopySampleToClipboard(window, pool, false);
        break;
    case kCopyParameters:
        controller.CopyParamsToClipboard(window, pool);
        break;
    case kCopyAll:
        controller.CopyAllToClipboard(window, pool);
        break;
    case kPasteSample:
        controller.PasteSampleFromClipboard(window, pool, true);
        break;
    case kPasteSampleAndSelection:
        controller.PasteSampleFromClipboard(window, pool, false);
        break;
    case kPasteParameters:
        controller.PasteParamsFromClipboard(window, pool);
        break;
    case kPasteAll:
        controller.PasteAllFromClipboard(window, pool);
        break;
    case kLoadSample:
        if (synth)
            synth->ShowLoadSampleDialog();
        break;
    case kClearSample:
        if (synth)
            synth->ClearPool(false);
        break;
    case kSetLoopPoints:
        if (synth)
            synth->SetLoopToSelection();
        break;
    case kSetRootNote:
        // Nothing detected (0 Hz) leaves the stored root note alone.
        if (synth && state.extracted)
            if (const std::optional<float> note = RootNoteFor(state.frequency)) {
                synth->SetRootNote(*note);
                synth->Refresh();
            }
        break;
    // Separators and unknown positions leave here, before the refresh and the new layout below.
    default:
        return;
    }
    controller.RefreshControllers();
    if (VeskViewBase* view = controller.GetView())
        view->Relayout();
}

void Show(VeskController& controller, uint32_t pool, const State& state, Native::NativeWindow owner, void* window)
{
    const std::shared_ptr<Native::PopupMenu> menu = Build(controller, state);
    const checked_value<Point> cursor = Native::PlatformSupportFactory::Instance().GetCursorPosition();
    // A menu closed without a choice returns nothing, and then nothing runs. If the cursor
    // position can't be read, the menu opens at 0, 0.
    if (const std::optional<uint32_t> chosen = menu->Track(owner, cursor ? *cursor : Point {0, 0}))
        Run(controller, pool, *chosen, state, window);
}

} // namespace UI::PoolMenu
