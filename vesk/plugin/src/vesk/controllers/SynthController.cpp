/*
 * Carries out the editor's actions on one sample pool by reading and writing the synth element
 * that the root controller supplies. Each call finds its pool and element anew, so the main
 * instance follows the selected pool, and without an element reads give empty or zero values and
 * edits do nothing. Parameters are reached by names built from a pattern and the pool number.
 * Loading a file and clearing a pool are the two actions that push an undo step here, and both do
 * so last, once the element holds the new state.
 */
#include "vesk/controllers/SynthController.h"

#include "vesk/controllers/PoolSampleFiles.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/ElementParamAttributes.h"
#include "dsp/selection/Region.h"

#include "ui/core/FileDialogs.h"
#include "ui/core/MessageBox.h"

#include "zoriduz/audio/Clip.h"

#include "kvbase/util/PropertyHolder.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/params/FloatParam.h"

#include <cmath>
#include <cstdlib>

namespace UI {

namespace {

// Bound for the pool checks below; the index may come from the root's selection or from a caller.
constexpr uint32_t kPoolCount = 4;

// Puts the pool number into the pattern unchanged, counting from 0: "Pool%1_Low_MIDI" and pool 2
// name "Pool2_Low_MIDI".
String PoolId(const char* pattern, uint32_t pool)
{
    return String(pattern).Arg(String::NumberUnsigned(pool));
}

// The folder a dialog starts in when nothing better is known: the home folder.
String HomeFolder()
{
    // An unset and an empty HOME both lead to the root folder, so the result is never empty for
    // want of the variable.
    const char* home = std::getenv("HOME");
    return home && *home ? Util::Path::AsFolder(String(home)) : String("/");
}

// Absent properties and an absent name both give nullopt, which compares unequal to any number, so
// Selected passes over such parameters.
std::optional<uint32_t> UIntProperty(const DSP::ElementParamAttributes& info, const char* name)
{
    if (!info.properties)
        return std::nullopt;
    const checked_value<uint32_t> value = info.properties->GetProperty<uint32_t>(String(name));
    return value ? std::optional<uint32_t>(*value) : std::nullopt;
}

// Resets the parameters of one pool (of copy group 2 unless complete) to their defaults,
// counting the values that changed.
struct PoolParamReset : DSP::Element::ParamVisitor {
    DSP::Vesk::VeskElement& element;
    uint32_t pool;
    bool complete;
    // Refers to the caller's counter, which must outlive the visitor; ClearPool reads it after the
    // visit.
    int& changes;
    PoolParamReset(DSP::Vesk::VeskElement& e, uint32_t p, bool c, int& n) : element(e), pool(p), complete(c), changes(n)
    {
    }
    bool Selected(const DSP::ElementParamAttributes& info) const
    {
        if (UIntProperty(info, "Pool Index") != std::optional<uint32_t>(pool))
            return false;
        return complete || UIntProperty(info, "Pool Copyable") == std::optional<uint32_t>(2);
    }
    template <typename T> void ResetTo(const String& name, const T& defaultValue)
    {
        // The value is compared before it is written so that only real changes are counted. A
        // value held in another type than T also counts as different and is overwritten.
        const DSP::ElementParamValue current = element.GetParamValue(1, name);
        // A NaN is never equal to its default.
        if (std::holds_alternative<T>(current) && std::get<T>(current) == defaultValue)
            return;
        element.SetParamValue(1, name, defaultValue);
        ++changes;
    }
    void VisitFloat(const String& name, const DSP::ElementParam<float>& param) override
    {
        if (Selected(param.GetInfo()))
            ResetTo<float>(name, param.GetDefaultValue());
    }
    void VisitBool(const String& name, const DSP::ElementParam<bool>& param) override
    {
        if (Selected(param.GetInfo()))
            ResetTo<bool>(name, param.GetDefaultValue());
    }
    void VisitEnum(const String& name, const DSP::ElementParamEnum& param) override
    {
        // Enum values travel as uint32_t, so the comparison in ResetTo must ask for that type.
        if (Selected(param.GetInfo()))
            ResetTo<uint32_t>(name, param.GetDefaultValue());
    }
};

} // namespace

SynthController::SynthController(VeskController* root, uint32_t pool, bool bound)
    : Object(String("SynthController")), pool_(pool), bound_(bound), root_(root)
{
}

SynthController::~SynthController() = default;

uint32_t SynthController::GetPoolIndex() const
{
    // Asked on each call, not stored: an unbound controller moves to another pool as soon as the
    // root's selection does.
    return bound_ ? pool_ : root_->GetSelectedPool();
}

String SynthController::GetSampleName(bool withExtension) const
{
    const uint32_t pool = GetPoolIndex();
    const auto element = root_->GetVeskElement();
    if (pool >= kPoolCount || !element)
        return String();
    const auto path = element->GetPoolFilePath(pool);
    if (!path || path->IsEmpty())
        return String();
    const String name = Util::Path::GetFileName(*path);
    return withExtension ? name : Util::Path::StripExtension(name);
}

String SynthController::GetSamplePath() const
{
    const uint32_t pool = GetPoolIndex();
    const auto element = root_->GetVeskElement();
    if (pool >= kPoolCount || !element)
        return String();
    const auto path = element->GetPoolFilePath(pool);
    return path ? *path : String();
}

float SynthController::Float(const char* pattern) const
{
    const uint32_t pool = GetPoolIndex();
    const auto element = root_->GetVeskElement();
    if (pool >= kPoolCount || !element)
        return 0.0f;
    // std::get throws std::bad_variant_access if the parameter is not a float, so the patterns
    // passed in must name float parameters.
    return std::get<float>(element->GetParamValue(1, PoolId(pattern, pool)));
}

int32_t SynthController::GetLowKey() const
{
    // The cast drops the fraction: a stored 59.9 reads as key 59.
    return int32_t(Float("Pool%1_Low_MIDI"));
}
int32_t SynthController::GetHighKey() const
{
    return int32_t(Float("Pool%1_High_MIDI"));
}
float SynthController::GetRootNote() const
{
    return Float("Pool%1_Root_MIDI");
}

void SynthController::SetKeyParam(const char* pattern, float note)
{
    const uint32_t pool = GetPoolIndex();
    const auto element = root_->GetVeskElement();
    if (pool >= kPoolCount || !element)
        return;
    element->SetParamValue(1, PoolId(pattern, pool), note);
    // Fires on each write that gets this far, even when the note equals the old one.
    KeyMappingChanged();
}

bool SynthController::SetLowKey(uint32_t note)
{
    const int32_t before = GetLowKey();
    SetLowKeyValue(float(note));
    // The key is read back because SetLowKeyValue may refuse. With the range 40 to 60, asking for
    // 72 leaves 40 and gives false, as does asking for 40 again.
    return GetLowKey() != before;
}

bool SynthController::SetHighKey(uint32_t note)
{
    const int32_t before = GetHighKey();
    SetHighKeyValue(float(note));
    return GetHighKey() != before;
}

void SynthController::SetLowKeyValue(float note)
{
    // Equal keys are allowed, which makes a range of one key. The limit is the high key without
    // its fraction: with 60.5 stored, 60.3 is refused because it is above 60. A NaN fails the
    // comparison and is not written.
    if (note <= float(GetHighKey()))
        SetKeyParam("Pool%1_Low_MIDI", note);
}

void SynthController::SetHighKeyValue(float note)
{
    if (note >= float(GetLowKey()))
        SetKeyParam("Pool%1_High_MIDI", note);
}

void SynthController::SetRootNote(float note)
{
    SetKeyParam("Pool%1_Root_MIDI", note);
    // Unlike the two ends of the range, the root note is not checked against them, and the
    // controllers are refreshed on each call.
    root_->RefreshControllers();
}

std::optional<uint64_t> SynthController::GetSelectionPlayStart() const
{
    const auto selection = root_->GetSelectionController();
    if (!selection)
        return std::nullopt;
    const auto region = selection->GetRegion(GetPoolIndex());
    if (!region || !region->IsNonEmpty())
        return std::nullopt;
    // In double: frames past 2^24 survive the sum.
    const double start = double(region->GetTimeRange().first) + double(Float("Pool%1_Start_Offset"));
    // A negative offset can reach back before frame 0: a selection from 1000 with offset -1500
    // gives -500, which becomes 0. Converting a negative double to an unsigned integer would be
    // undefined.
    return start <= 0.0 ? 0 : uint64_t(start);
}

void SynthController::SetSelectionPlayStart(uint64_t position)
{
    const uint32_t pool = GetPoolIndex();
    const auto selection = root_->GetSelectionController();
    const auto element = root_->GetVeskElement();
    if (!selection || !element || pool >= kPoolCount)
        return;
    const auto region = selection->GetRegion(pool);
    if (!region || !region->IsNonEmpty())
        return;
    const auto range = region->GetTimeRange();
    // There is no lower limit: for a selection from 1000 to 5000, position 1500 stores offset 500
    // and position 800 stores -200.
    if (position >= range.last)
        return;
    // The offset from whole frames: each position rounded to single precision first would lose
    // frames past 2^24.
    element->SetParamValue(1, PoolId("Pool%1_Start_Offset", pool), float(int64_t(position) - int64_t(range.first)));
    StartOffsetChanged();
}

void SynthController::SetLoopToSelection()
{
    const uint32_t pool = GetPoolIndex();
    const auto selection = root_->GetSelectionController();
    const auto element = root_->GetVeskElement();
    if (!selection || !element || pool >= kPoolCount)
        return;
    value_range<unsigned long long> time;
    value_range<float> frequency;
    selection->GetSelectionBounds(time, frequency, pool);
    // GetSelectionBounds leaves the time range empty when the pool has no selection, and the whole
    // clip takes its place.
    if (time.IsEmpty()) {
        const auto clip = element->GetPoolClip(pool);
        if (!clip || clip->GetFrameCount() == 0)
            return;
        // The range includes its last frame, so 48000 frames give 0 to 47999. The zero test above
        // keeps the subtraction from wrapping.
        time = {0, clip->GetFrameCount() - 1};
    }
    element->SetPoolLoopStartFrame(pool, time.first);
    element->SetPoolLoopEndFrame(pool, time.last);
    root_->RefreshControllers();
}

// The mode argument is not used; the call only fires the element's own pitch mode signal.
void SynthController::PitchModeChanged(int32_t /*mode*/)
{
    // The element followed the mode as the parameter changed: its sample and instances are built.
    if (const auto element = root_->GetVeskElement())
        element->GetPitchModeSignal()();
}

void SynthController::ClearPool(bool complete)
{
    const uint32_t pool = GetPoolIndex();
    const auto element = root_->GetVeskElement();
    if (!element)
        return;
    int changes = 0;
    PoolParamReset reset(*element, pool, complete, changes);
    DSP::Element::VisitParams(*element, reset);
    // A removed sample counts as one change, so a pool whose parameters are all at their defaults
    // still gets its undo step if it held a clip.
    if (element->GetPoolClip(pool)) {
        element->ClearPool(pool);
        ++changes;
    }
    root_->RefreshControllers();
    PoolCleared();
    // The refresh and PoolCleared happen regardless, but clearing a pool that is already clear
    // adds no undo step. The modified flag is set before the push because snapshots store it.
    if (changes != 0) {
        root_->SetPresetModified(true);
        if (const auto undo = root_->GetUndoRedoController())
            undo->PushState(true);
    }
}

void SynthController::ShowLoadSampleDialog()
{
    LoadSampleWithDialog(GetPoolIndex());
}

void SynthController::LoadSampleWithDialog(uint32_t pool, Native::NativeWindow owner)
{
    if (pool >= kPoolCount)
        return;
    // The start folder is chosen by rising priority: the presets' samples folder, then the folder
    // of the pool's present file if it has one. The home folder is used only when both leave it
    // empty.
    String folder;
    if (const auto presets = root_->GetPresetController())
        folder = presets->GetSamplesFolder();
    if (const auto element = root_->GetVeskElement())
        if (const auto path = element->GetPoolFilePath(pool); path && !path->IsEmpty())
            folder = Util::Path::ToNativeFolder(Util::Path::GetParentFolder(*path));
    if (folder.IsEmpty())
        folder = HomeFolder();

    // Stays empty without a presenter, and LoadSampleFile then returns without a message.
    String chosen;
    if (Native::FileDialogPresenter* presenter = root_->GetFileDialogPresenter()) {
        Native::FileDialogRequest request;
        request.title = String("Load Sample");
        request.filterDescriptions = String("WAV, AIFF, VESK (*.wav, *.aif, *.aiff, *.vess)");
        request.filterPatterns = String("*.wav;*.aif;*.aiff;*.vess");
        request.startFolder = folder;
        request.owner = owner;
        if (const VeskViewBase* view = root_->GetView(); request.owner == 0 && view != nullptr)
            request.owner = view->GetOwnerWindow();
        chosen = Native::RunFileDialog(request, *presenter);
    }
    LoadSampleFile(chosen, pool);
    // The editor view is refreshed whether or not a sample was loaded.
    if (VeskViewBase* view = root_->GetView())
        view->Refresh();
}

void SynthController::ShowMessage(const String& caption, const String& text) const
{
    const VeskViewBase* view = root_->GetView();
    // Without a view there is no owner window, and the message is dropped.
    if (!view)
        return;
    // Plain: no icon, not system-modal.
    Native::ShowMessageBox(view->GetOwnerWindow(), caption, text, false, 0);
}

void SynthController::LoadSampleFile(const String& path, uint32_t pool)
{
    if (pool >= kPoolCount || path.IsEmpty())
        return;
    // The file is opened and checked before the pool is touched, so a refused file leaves the
    // present sample in place.
    SampleFileCheck check = OpenSampleFile(path);
    if (!check.clip) {
        ShowMessage(check.caption, check.text);
        return;
    }
    root_->ApplyClipToPool(check.clip, Util::Path::ToNative(path), pool);
    // Remembered only after a successful load, so a refused file does not change the stored
    // folder.
    if (Util::ConfigFile* settings = root_->GetSettings())
        settings->SetString(String("PoolAudioFileFolder"),
                            Util::Path::ToNativeFolder(Util::Path::GetParentFolder(path)));
    root_->RefreshControllers();
    Refresh();
    if (const auto undo = root_->GetUndoRedoController())
        undo->PushState(true);
}

void SynthController::Refresh()
{
    if (view_)
        view_->Refresh();
}

} // namespace UI
