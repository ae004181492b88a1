#pragma once

#include "standalone/disk/DiskClipReader.h"
#include "standalone/disk/DiskReadPosition.h"
#include "standalone/disk/DiskWriterError.h"
#include "standalone/disk/RealtimeChunkRing.h"

#include "zoriduz/audio/Clip.h"

#include "kvbase/util/threads/CommandPipe.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <boost/signals2.hpp>

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace Velmar {

class DiskThread;
class Engine;

// What a failed clip load reports: one of the codes below and its message.
struct ClipLoadError {
    enum Code : int32_t {
        None = 0,
        ClipAlloc = 1,
        ChannelCount = 2,
        InvalidFile = 3,
        MaxClip = 4,
        TempFile = 5,
    };
    int32_t code = None;
    String message;

    bool Failed() const { return code != None; }
    void Set(int32_t failureCode, const String& text)
    {
        code = failureCode;
        message = text;
    }
};

// Owns every clip the engine knows, keeps a block ring per clip filled from
// disk, tells the engine about new and changed clips through
// "Velmar::Engine-DiskReader" and reports recording results to the UI through
// "Velmar::DiskReader-UI".
class DiskReader {
public:
    static constexpr const char* kUIPipeName = "Velmar::DiskReader-UI";
    static constexpr uint32_t kSlotCount = 128;

    // UI thread. enginePipe is the UI end of "Velmar::Engine-DiskReader";
    // position is the engine's transport as the clip readers follow it.
    DiskReader(uint32_t channelCount, Atomic::CommandPipeLow* enginePipe, const DiskReadPosition& position);
    ~DiskReader();
    DiskReader(const DiskReader&) = delete;
    DiskReader& operator=(const DiskReader&) = delete;

    // UI thread. The engine, when given, is stopped and gets the slot directly.
    void AddClip(ClipLoadError& error, uint32_t clipId, uint32_t track, const String& path,
                 const std::vector<EditList::Version>* editList, int32_t& slot, Engine* engine, const String& tempPath);
    // UI thread. An empty clip of that shape, for recording.
    void AddRecordingClip(ClipLoadError& error, uint32_t clipId, uint32_t track, checked_value<uint32_t> channels,
                          checked_value<float> sampleRate, checked_value<uint64_t> length, int32_t& slot,
                          Engine* engine, const String& tempPath, const std::vector<EditList::Version>* editList);
    // Any thread but the audio thread; null when the id is unknown.
    Clip* FindClip(uint32_t clipId);
    std::optional<uint32_t> GetClipTake(uint32_t clipId);
    // Any thread but the audio thread: the clip's reader follows that take from
    // its start; with notifyEngine the engine learns the take's length.
    void UpdateClip(uint32_t clipId, uint32_t take, bool notifyEngine);
    // Disk thread (the writer): a block landed in the clip.
    void ReportClipData(uint32_t clipId, uint32_t take, bool lengthChanged, uint64_t first, uint64_t last);
    // Disk thread (the writer): a block could not be written.
    void ReportRecordFailed(uint32_t clipId, DiskWriterError error);

    // Disk thread: at its start, and every cycle.
    void Prime(DiskThread* thread);
    void Service();
    // UI thread: the engine pipe's reader end when no disk thread runs.
    void ServiceUI();

    // The UI end of "Velmar::DiskReader-UI". UI thread.
    Atomic::CommandPipeLow* GetUIPipe() { return uiPipe_.get(); }
    uint32_t GetChannelCount() const { return channelCount_; }
    // UI thread.
    String GetDefaultRecordPath();
    void SetDefaultRecordPath(const String& path);
    void AttachThread(DiskThread* thread) { thread_ = thread; }
    // Disk thread or tests: the clip's reader, null when the id is unknown.
    DiskClipReader* FindClipReader(uint32_t clipId);

    // Fire on the UI thread, as the UI pipe is serviced.
    boost::signals2::signal<void(uint32_t, uint64_t, uint64_t)> clipDataRecorded;
    boost::signals2::signal<void(uint32_t, DiskWriterError)> clipRecordFailed;

private:
    struct Entry {
        std::shared_ptr<Clip> clip;
        std::shared_ptr<DiskClipReader> reader;
        std::shared_ptr<RealtimeChunkRing> realtime;
        uint32_t slot = 0;
        uint32_t track = 0;
    };

    void Add(ClipLoadError& error, uint32_t clipId, uint32_t track, const Clip::Options& options,
             const std::vector<EditList::Version>* editList, int32_t& slot, Engine* engine);
    void FillAll(bool watchStop);
    void PostToUI(Atomic::Command* command);

    uint32_t channelCount_;
    Atomic::CriticalSection lock_;
    std::unique_ptr<Atomic::CommandPipe> uiPipe_;
    Atomic::CommandPipeLow* enginePipe_;
    String defaultRecordPath_;
    const DiskReadPosition& position_;
    DiskThread* thread_ = nullptr;
    std::bitset<kSlotCount> slots_;
    std::map<uint32_t, Entry> clips_;
};

} // namespace Velmar
