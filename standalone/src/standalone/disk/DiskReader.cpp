/*
 * Keeps the loaded clips by id, each with its reader and a numbered slot, and fills their rings.
 * One lock covers the clip table, the slots and the default path, and the UI pipe is given the
 * same lock. Adding a clip builds and records it under the lock, then describes its slot to the
 * engine. Prime and Service run the engine's queued commands before filling, so the fill works
 * from their results. News for the UI travels back as queued commands.
 */
#include "standalone/disk/DiskReader.h"

#include "standalone/disk/DiskReaderCommands.h"
#include "standalone/disk/DiskThread.h"
#include "standalone/engine/Engine.h"

#include "zoriduz/audio/decode/DetectFileType.h"

#include "kvbase/util/OperationStatus.h"
#include "kvbase/util/io/SpecialFolders.h"

namespace Velmar {

DiskReader::DiskReader(uint32_t channelCount, Atomic::CommandPipeLow* enginePipe, const DiskReadPosition& position)
    : channelCount_(channelCount), lock_("Disk Reader/UI Command Pipe"),
      uiPipe_(std::make_unique<Atomic::CommandPipe>(kUIPipeName, this, 1024, 2000u, &lock_, nullptr, nullptr)),
      enginePipe_(enginePipe), defaultRecordPath_(Util::SpecialFolders::GetTemp()), position_(position)
{
}

DiskReader::~DiskReader()
{
    // Queued reports name this reader; they die unrun with the pipe.
    uiPipe_.reset();
    clips_.clear();
}

void DiskReader::AddClip(ClipLoadError& error, uint32_t clipId, uint32_t track, const String& path,
                         const std::vector<EditList::Version>* editList, int32_t& slot, Engine* engine,
                         const String& tempPath)
{
    Clip::Options options;
    options.number = clipId;
    options.path = path;
    options.tempFolder = tempPath;
    Add(error, clipId, track, options, editList, slot, engine);
}

void DiskReader::AddRecordingClip(ClipLoadError& error, uint32_t clipId, uint32_t track,
                                  checked_value<uint32_t> channels, checked_value<float> sampleRate,
                                  checked_value<uint64_t> length, int32_t& slot, Engine* engine, const String& tempPath,
                                  const std::vector<EditList::Version>* editList)
{
    slot = 0;
    if (!channels || !sampleRate || !length)
        return;
    Clip::Options options;
    options.number = clipId;
    options.tempFolder = tempPath;
    // The cap keeps the conversion to a signed count from turning negative.
    options.channels = static_cast<int32_t>(std::min<uint32_t>(*channels, INT32_MAX));
    options.sampleRate = *sampleRate;
    options.frameCount = *length;
    Add(error, clipId, track, options, editList, slot, engine);
}

void DiskReader::Add(ClipLoadError& error, uint32_t clipId, uint32_t track, const Clip::Options& given,
                     const std::vector<EditList::Version>* editList, int32_t& slot, Engine* engine)
{
    // Filled in under the lock but handed to the engine after the inner scope ends, so the lock is
    // not held during the call or the post.
    ClipSlotData data;
    {
        Atomic::ScopedLock hold(lock_);
        slot = 0;
        std::size_t free = 0;
        // Picks the lowest free slot: with 0, 1 and 3 taken it is 2. The bit is set only once
        // everything has succeeded, so a failed add uses up no slot.
        while (free < kSlotCount && slots_.test(free))
            ++free;
        if (free == kSlotCount) {
            error.Set(ClipLoadError::MaxClip, String("MaxClip"));
            return;
        }
        Clip::Options options = given;
        // Only clips with a path are probed for a file type; recording clips arrive with an empty
        // one.
        if (!options.path.IsEmpty()) {
            bool media = false;
            int type = 0;
            if (!Decode::DetectFileTypeStandalone(options.path, &media, &type, true, true)) {
                error.Set(ClipLoadError::InvalidFile, String("Invalid file"));
                return;
            }
            if (media) {
                error.Set(ClipLoadError::InvalidFile,
                          String("Compressed file (decompress before sending to DiskReader)"));
                return;
            }
            options.fileType = type;
        }
        if (options.tempFolder.IsEmpty())
            options.tempFolder = defaultRecordPath_;
        Util::OperationStatus status(String("Creating Velmar clip"));
        options.status = &status;
        auto clip = std::make_shared<Clip>(options);
        if (status.failed) {
            // The error kind depends on this exact text, so a change to the message set during
            // clip creation must be made here too.
            if (status.message.Equals("Opening temp file"))
                error.Set(ClipLoadError::TempFile, String("Invalid temp file"));
            else
                error.Set(ClipLoadError::InvalidFile, status.message);
            return;
        }
        if (!clip->GetEditList()) {
            error.Set(ClipLoadError::InvalidFile, String("Invalid file"));
            return;
        }
        // The edit list is replaced before the length is taken below, so the engine gets the
        // length of the edited version.
        if (editList && !editList->empty())
            clip->GetEditList()->SetVersions(*editList, 0);
        const int channels = clip->GetChannelCount();
        // Zero and negative counts are ruled out first, which makes the unsigned comparison valid.
        if (channels <= 0 || static_cast<uint32_t>(channels) > channelCount_) {
            error.Set(ClipLoadError::ChannelCount, String("Invalid channel count"));
            return;
        }
        // A duplicate id leaves the existing clip as it was; the one just built is released on
        // return.
        if (clips_.count(clipId) != 0) {
            error.Set(ClipLoadError::ClipAlloc, String("Clip alloc"));
            return;
        }
        auto reader = std::make_shared<DiskClipReader>(*clip, position_);
        data.clipId = clipId;
        data.slot = static_cast<uint32_t>(free);
        data.track = track;
        data.channels = static_cast<uint32_t>(channels);
        data.length = clip->GetVersionLength(0);
        data.start = reader->GetStart();
        // The ring and realtime pointers lead into objects owned by the entry stored below. Moving
        // the shared pointers does not move those objects, but the pointers are good only while
        // their owners live.
        data.ring = &reader->GetRing();
        auto realtime = std::make_shared<RealtimeChunkRing>(clip->GetRealtimeBuffers());
        data.realtime = realtime.get();
        clips_[clipId] = Entry {std::move(clip), std::move(reader), std::move(realtime), data.slot, track};
        slots_.set(free);
        slot = static_cast<int32_t>(free);
    }
    // A given engine is told directly, otherwise the news goes through the pipe. With neither, the
    // clip is still kept and its slot returned.
    if (engine)
        engine->AddClipSlot(data);
    else if (enginePipe_)
        enginePipe_->PostToHigh(new EngineAddClipCommand(data));
}

String DiskReader::GetDefaultRecordPath()
{
    Atomic::ScopedLock hold(lock_);
    return defaultRecordPath_;
}

void DiskReader::SetDefaultRecordPath(const String& path)
{
    Atomic::ScopedLock hold(lock_);
    defaultRecordPath_ = path;
}

Clip* DiskReader::FindClip(uint32_t clipId)
{
    Atomic::ScopedLock hold(lock_);
    const auto found = clips_.find(clipId);
    // The lock covers only the lookup, so a caller must not use the pointer after the clip's entry
    // is gone.
    return found == clips_.end() ? nullptr : found->second.clip.get();
}

DiskClipReader* DiskReader::FindClipReader(uint32_t clipId)
{
    Atomic::ScopedLock hold(lock_);
    const auto found = clips_.find(clipId);
    return found == clips_.end() ? nullptr : found->second.reader.get();
}

std::optional<uint32_t> DiskReader::GetClipTake(uint32_t clipId)
{
    Atomic::ScopedLock hold(lock_);
    const auto found = clips_.find(clipId);
    if (found == clips_.end())
        return std::nullopt;
    return found->second.reader->GetTake();
}

void DiskReader::UpdateClip(uint32_t clipId, uint32_t take, bool notifyEngine)
{
    Atomic::ScopedLock hold(lock_);
    const auto found = clips_.find(clipId);
    if (found == clips_.end())
        return;
    Entry& entry = found->second;
    // This empties the ring even when the take stays the same, so audio recorded since the last
    // fill is read anew.
    entry.reader->SelectTake(take);
    if (notifyEngine && enginePipe_) {
        // Read back because the reader replaces a take past the last with 0: asking for take 5 of
        // 3 must report the length of take 0.
        const uint32_t selected = entry.reader->GetTake();
        enginePipe_->PostToHigh(new EngineUpdateClipCommand(
            clipId, entry.slot, static_cast<uint32_t>(entry.clip->GetChannelCount()), entry.reader->GetStart(),
            entry.clip->GetVersionLength(static_cast<int>(selected))));
    }
}

void DiskReader::PostToUI(Atomic::Command* command)
{
    Atomic::ScopedLock hold(lock_);
    uiPipe_->Suspend();
    uiPipe_->PostToLow(command);
}

void DiskReader::ReportClipData(uint32_t clipId, uint32_t take, bool lengthChanged, uint64_t first, uint64_t last)
{
    // The take is switched before the report is queued, so the UI command cannot run ahead of the
    // change. Each call takes the lock for itself.
    UpdateClip(clipId, take, lengthChanged);
    PostToUI(new ClipDataRecordedCommand(clipId, first, last));
}

void DiskReader::ReportRecordFailed(uint32_t clipId, DiskWriterError error)
{
    PostToUI(new ClipRecordFailedCommand(clipId, error));
}

// The caller must hold the lock, as Prime and Service do. When watching for a stop, the check
// between clips limits the delay to the fill in progress.
void DiskReader::FillAll(bool watchStop)
{
    for (auto& [id, entry] : clips_) {
        if (watchStop && thread_ && thread_->IsStopRequested())
            return;
        entry.reader->Fill();
    }
}

void DiskReader::Prime(DiskThread* thread)
{
    Atomic::ScopedLock hold(lock_);
    thread_ = thread;
    uiPipe_->Suspend();
    if (enginePipe_)
        enginePipe_->ProcessLow();
    // Priming does not watch for a stop, so every clip gets its fill before this returns.
    FillAll(false);
}

void DiskReader::Service()
{
    Atomic::ScopedLock hold(lock_);
    uiPipe_->Suspend();
    if (enginePipe_)
        enginePipe_->ProcessLow();
    FillAll(true);
}

void DiskReader::ServiceUI()
{
    Atomic::ScopedLock hold(lock_);
    // While the disk thread is not running its cycle does not either.
    if ((!thread_ || !thread_->IsRunning()) && enginePipe_)
        enginePipe_->ProcessLow();
}

} // namespace Velmar
