// The root controller's operations on pool samples and selections, and the hand-over of
// extraction results on the UI thread.
#include "vesk/controllers/VeskController.h"

#include "vesk/controllers/ExtractionThread.h"
#include "vesk/controllers/GlobalController.h"
#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/PoolSampleFiles.h"
#include "vesk/controllers/PoolSelection.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/TimeController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/selection/Region.h"

#include "ui/platform/SimpleTimer.h"

#include "zoriduz/audio/Clip.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/params/FloatParam.h"
#include "kvbase/util/vecmath/MathUtil.h"

namespace UI {

namespace {
constexpr uint32_t kPitchModeVennicRT = 1;
constexpr uint32_t kExtractionPollMs = 10;

// Fills the pool number into an id pattern: "Pool%1_Root_MIDI" with pool 2 gives
// "Pool2_Root_MIDI".
String PoolId(const char* pattern, uint32_t pool)
{
    return String(pattern).Arg(String::NumberUnsigned(pool));
}
} // namespace

void VeskController::ListSampleFilesInFolder(const String& folder, std::vector<String>& out) const
{
    // The UI:: qualifier is needed: the member hides the free function of the same name, and an
    // unqualified call would recurse without end.
    UI::ListSampleFilesInFolder(folder, out);
}

void VeskController::LoadNextSampleInFolder(uint32_t pool)
{
    StepSampleInFolder(pool, true);
}
void VeskController::LoadPreviousSampleInFolder(uint32_t pool)
{
    StepSampleInFolder(pool, false);
}

// Takes the folder from the pool's current file path, so a pool without a path has nothing to step
// from. An empty choice from StepSampleFile leaves the current sample loaded.
void VeskController::StepSampleInFolder(uint32_t pool, bool forwards)
{
    const auto element = GetVeskElement();
    if (!element)
        return;
    const auto path = element->GetPoolFilePath(pool);
    if (!path || path->IsEmpty())
        return;
    const String folder = Util::Path::GetParentFolder(*path);
    if (folder.IsEmpty())
        return;
    std::vector<String> files;
    ListSampleFilesInFolder(folder, files);
    const String chosen = StepSampleFile(files, *path, forwards);
    if (!chosen.IsEmpty())
        LoadPoolSampleFile(chosen, pool);
}

void VeskController::RefreshAfterLoad()
{
    if (time_)
        time_->Refresh();
    if (global_)
        global_->Refresh();
    if (view_)
        view_->Refresh();
}

void VeskController::LoadPoolSampleFile(const String& path, uint32_t pool)
{
    if (mainSynth_)
        mainSynth_->LoadSampleFile(path, pool);
    RefreshAfterLoad();
    if (view_)
        view_->Relayout();
    SetPresetModified(true);
}

void VeskController::ShowLoadSampleDialog(uint32_t pool, Native::NativeWindow owner)
{
    if (mainSynth_)
        mainSynth_->LoadSampleWithDialog(pool, owner);
    RefreshAfterLoad();
}

// Gives the pool a new clip while carrying over its selection and loop, scaled to the new length.
// Unlike ApplySelectionToPool, it builds the sample right here instead of handing it to the
// extraction worker, because the root note is derived from the finished sample further down.
void VeskController::ApplyClipToPool(std::shared_ptr<Velmar::Clip> clip, const String& path, uint32_t pool)
{
    const auto element = GetVeskElement();
    if (pool >= kPoolCount || !clip || !element)
        return;
    // Fetched before SetPoolClip replaces it, since the old length is needed to rescale the
    // selection and loop.
    const std::shared_ptr<Velmar::Clip> oldClip = element->GetPoolClip(pool);
    element->SetPoolClip(pool, clip);
    element->SetPoolFilePath(pool, std::make_shared<const String>(path));
    // The pool has its clip now, whatever a preset's load left it waiting for.
    element->SetPoolAwaitingClip(pool, false);

    const uint64_t oldLength = oldClip ? oldClip->GetFrameCount() : 0;
    const uint64_t newLength = clip->GetFrameCount();
    std::shared_ptr<const DSP::Region> selection;
    const auto current = element->GetPoolSelection(pool);
    if (!clearSelections_ && current && current->IsNonEmpty()) {
        // The current region is shared and const, so a clone is edited. Only the time axis is
        // scaled; the factor 1.0 leaves the other axis alone. If clearSelections_ is set or
        // nothing was selected, selection stays null and the pool ends up without one.
        std::unique_ptr<DSP::Region> copy = current->Clone();
        Math::PolygonBag bag = copy->GetPolygonBag();
        bag.Scale(ClipLengthRatio(oldLength, newLength), 1.0);
        copy->SetPolygonBag(std::move(bag));
        selection = std::move(copy);
    }

    const LoopFrames loop = CarryLoopFrames({element->GetPoolLoopStartFrame(pool), element->GetPoolLoopEndFrame(pool)},
                                            oldLength, newLength);
    element->SetPoolLoopStartFrame(pool, loop.start);
    element->SetPoolLoopEndFrame(pool, loop.end);

    ExtractionThreadData rates;
    rates.TakeRates(*element);
    const std::shared_ptr<DSP::Vesk::Sample> sample = element->PreparePoolSample(pool);
    sample->Build(1, clip, selection, rates.sampleRate, rates.analysisRate, rates.stretchFactor, nullptr);
    element->SetPoolSample(pool, sample);
    element->SetPoolSelection(pool, selection);

    // Mode 0, also used when there are no settings, takes the sample's root frequency rounded to a
    // whole note: on the usual MIDI scale 442 Hz is about 69.08 and becomes 69. Mode 1 sets note
    // 60. Other modes, or an invalid sample in mode 0, leave the root note alone.
    const int32_t rootMode = settings_ ? settings_->GetInt(String("RootNoteUpdateMode"), 0) : 0;
    if (Controller::FloatParam* root = element->GetFloatController(PoolId("Pool%1_Root_MIDI", pool))) {
        if (rootMode == 0 && sample->IsValid())
            root->SetValueWithGrab(float(Math::RoundToInt(float(FrequencyToMidiNote(sample->GetRootFrequency())))));
        else if (rootMode == 1)
            root->SetValueWithGrab(60.0f);
    }

    // From here on only the interface is brought up to date. The element already holds the clip,
    // sample and selection, so the refreshed controllers see the new state.
    if (const auto poolController = GetPoolController(pool)) {
        if (selection_)
            selection_->SetRegion(selection, pool);
        poolController->SetClip(clip);
        for (const auto& synth : poolSynths_)
            synth->Refresh();
        if (time_)
            time_->Refresh();
        if (mainSynth_)
            mainSynth_->Refresh();
        if (global_)
            global_->Refresh();
        if (view_)
            view_->OnPoolSampleChanged(pool);
    }
    SetPresetModified(true);
}

void VeskController::ClearPoolSample(uint32_t pool)
{
    const auto element = GetVeskElement();
    if (!element)
        return;
    // Asked before ClearPool, so the answer describes the pool as it was. An undo state is pushed
    // only if there was a file, and after the clearing, so it records the emptied pool.
    const auto path = element->GetPoolFilePath(pool);
    const bool hadFile = path && !path->IsEmpty();
    element->ClearPool(pool);
    if (hadFile && undoRedo_)
        undoRedo_->PushState(true);
    RefreshControllers();
    SetPresetModified(true);
    if (view_)
        view_->Relayout();
}

uint32_t VeskController::CountLoadedPools() const
{
    const auto element = GetVeskElement();
    uint32_t count = 0;
    // The null test sits in the loop condition, so without an element the count stays 0.
    for (uint32_t pool = 0; element && pool < kPoolCount; ++pool)
        count += element->GetPoolSample(pool) != nullptr;
    return count;
}

void VeskController::SetPoolSelection(uint32_t pool)
{
    const auto element = GetVeskElement();
    if (pool >= kPoolCount || !element || !element->GetPoolClip(pool))
        return;
    ApplySelectionToPool(selection_ ? selection_->GetRegion(pool) : nullptr, pool);
}

// Limits the region to the clip, queues an extraction and records the selection at once, without
// waiting for the worker. The matching sample reaches the element later through PollExtraction. A
// null region stands for no selection.
void VeskController::ApplySelectionToPool(std::shared_ptr<const DSP::Region> region, uint32_t pool)
{
    const auto element = GetVeskElement();
    if (pool >= kPoolCount || !element)
        return;
    // An empty region is turned into null, so "nothing selected" has a single form in the
    // comparison below.
    if (region && !region->IsNonEmpty())
        region.reset();
    const bool vennicRT = std::get<uint32_t>(element->GetParamValue(1, PoolId("Pool%1_Pitch_Mode", pool))) ==
                          kPitchModeVennicRT;
    // An unchanged selection normally needs no new extraction. In the VennicRT pitch mode this
    // shortcut is skipped, and the same region is extracted again.
    if (!vennicRT) {
        const auto current = element->GetPoolSelection(pool);
        // The first test covers two nulls and the same object; the second compares contents, so an
        // equal copy also counts as unchanged.
        if (region == current || (region && current && region->Equals(*current)))
            return;
    }
    const std::shared_ptr<Velmar::Clip> clip = element->GetPoolClip(pool);
    if (!clip)
        return;
    const auto clipped = ClipSelectionToSample(region, clip->GetFrameCount(), clip->GetSampleRate());
    // No result at all ends the call with the old selection kept, which differs from a result
    // holding a null region: that one goes on and clears the selection.
    if (!clipped)
        return;
    region = *clipped;

    auto job = std::make_shared<ExtractionThreadData>();
    job->clip = clip;
    job->region = region;
    job->pool = int32_t(pool);
    job->sample = element->PreparePoolSample(pool);
    // The rates are the UI side's: the worker never reads the element.
    job->TakeRates(*element);
    StartExtraction(std::move(job));

    element->SetPoolSelection(pool, region);
    if (selection_)
        selection_->SetRegion(region, pool);
    if (time_)
        time_->Refresh();
    SetPresetModified(true);
}

// Requests are dropped while shutting down or without an extraction thread. The poll timer is
// created only if none is running, so several requests share one timer, which calls PollExtraction
// every 10 ms.
void VeskController::StartExtraction(std::shared_ptr<ExtractionThreadData> job)
{
    if (!extraction_ || shuttingDown_)
        return;
    extraction_->Request(std::move(job));
    if (!pollTimer_)
        pollTimer_ = std::make_unique<SimpleTimer>([this] { PollExtraction(); }, kExtractionPollMs, false, nullptr,
                                                   SimpleTimer::kNormalPriority);
}

void VeskController::ReplaceExtractionBuilder(ExtractionBuilder builder)
{
    // The timer goes first, so no poll set up for the old thread carries over to the new one; the
    // next StartExtraction creates another.
    pollTimer_.reset();
    extraction_ = std::make_unique<ExtractionThread>(std::move(builder));
}

// Takes at most one result a tick and puts its sample into the element here on the timer's side,
// so the worker need not touch the element.
void VeskController::PollExtraction()
{
    if (!extraction_)
        return;
    if (const std::shared_ptr<ExtractionThreadData> result = extraction_->Poll()) {
        const auto element = GetVeskElement();
        const uint32_t pool = uint32_t(result->pool);
        if (element && result->sample) {
            element->SetPoolSample(pool, result->sample);
            // The element keeps the sample in either case, but the pool controller is given it
            // only while the pool has a selection, and null otherwise.
            if (const auto poolController = GetPoolController(pool))
                poolController->SetSample(element->GetPoolSelection(pool) ? result->sample : nullptr);
        }
    }
    // Nothing runs or waits: the timer goes until the next request.
    if (!extraction_->IsOutstanding())
        pollTimer_.reset();
}

} // namespace UI
