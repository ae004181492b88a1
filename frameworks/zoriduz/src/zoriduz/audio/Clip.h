#pragma once

#include "zoriduz/audio/EditList.h"
#include "zoriduz/audio/File.h"
#include "zoriduz/audio/RealtimeBuffers.h"
#include "zoriduz/audio/decode/Decoder.h"
#include "zoriduz/audio/decode/RawBuffer.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/OperationStatus.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <memory>
#include <vector>

namespace Velmar {

// The unit of audio the system plays, shows and edits: one source (a decoder
// over a sample file, or silence), an optional raw data file, a temporary file
// that receives new audio, and the edit list saying which stretches of which
// source make up the sound. Editing never writes to the sample file.
// Lock order: the clip's lock, then the decoder's or a file's.
// Any thread; not real-time safe.
class Clip {
public:
    struct Options {
        Util::OperationStatus* status = nullptr;
        checked_value<uint32_t> number;
        String path;
        String dataPath;
        String tempFolder;
        checked_value<int32_t> fileType;
        checked_value<uint64_t> tag;
        std::vector<uint32_t> extraChunkCodes;
        bool makeTempFile = true;
        checked_value<int32_t> channels;
        checked_value<float> sampleRate;
        checked_value<uint64_t> frameCount;
    };

    // What Consolidate reports to; may be absent.
    class Progress {
    public:
        virtual ~Progress() = default;
        virtual void SetProgress(float fraction) = 0;
        virtual bool IsCancelled() = 0;
    };

    Clip(Util::OperationStatus* status, checked_value<uint32_t> number, const String& path, const String& tempFolder,
         checked_value<int32_t> fileType, uint64_t tag, std::vector<uint32_t> extraChunkCodes);
    explicit Clip(const Options& options);
    virtual ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    virtual checked_value<uint32_t> GetNumber() const { return number_; }
    virtual File* GetTempFile() { return tempFile_.get(); }
    // Takes a file of the same size as the temporary file in its place; the old one stays on disk.
    virtual bool SwitchTempFile(const String& path);
    virtual File* GetDataFile() { return dataFile_.get(); }
    // Takes another temporary file with the versions that point into it; the old file is deleted.
    virtual bool AdoptTempFile(const String& path, std::vector<EditList::Version> versions,
                               checked_value<int> readersVersion);
    virtual void SetKeepTempFile(bool keep) { keepTempFile_ = keep; }
    // 0 AIFF, 1 WAV, 2 file-less, 3 file-less with a data file.
    virtual int GetSourceKind() const;
    virtual void GetSampleFormat(int* bits, bool* isFloat) const;
    virtual int GetChannelCount() const;
    virtual uint64_t GetFrameCount() const;
    virtual float GetSampleRate() const;
    virtual uint64_t GetFileSize() const;
    virtual uint64_t GetVersionLength(int version) const;
    virtual float GetVersionSampleRate(int version) const;
    virtual void GetVersionFormat(int version, int* bits, bool* isFloat) const;
    virtual uint64_t GetTag() const { return tag_; }
    virtual void SetTag(uint64_t tag) { tag_ = tag; }
    // Null for a clip without a number; built on the first call.
    virtual RealtimeBufferHolder* GetRealtimeBuffers();
    // Up to frameCount frames from the reader's position; fewer at the end of the version.
    virtual bool ReadInterleaved(EditList::Reader* reader, uint32_t frameCount, double* destination,
                                 uint32_t* framesRead, int* error);
    virtual bool ReadInterleaved(EditList::Reader* reader, uint32_t frameCount, float* destination,
                                 uint32_t* framesRead, int* error);
    virtual int GetVersionCount() const;
    virtual EditList* GetEditList() { return editList_.get(); }
    // Version 0's frame at position becomes `frame` (every channel): the frame is appended to the
    // temporary file and spliced in, so the sample file is never written. False without a
    // temporary file, past the version's end, or when the write fails.
    virtual bool ReplaceFrame(uint64_t position, const float* frame, int* error);
    virtual std::unique_ptr<EditList::Reader> CreateReader(int version);
    virtual bool IsConsolidated() const { return consolidated_; }
    // Copies the source and the data file into the temporary file, 8192 frames at a time.
    virtual bool Consolidate(Progress* progress, bool* cancelled, int* error);
    virtual void CloseSources();
    virtual bool IsSourceOpen() const;
    virtual Decode::Result Reopen(const String& path, checked_value<int32_t> fileType);
    virtual bool UseDataFile(const String& path, int* error);

    static constexpr uint32_t kConsolidateFrames = 8192;
    static constexpr uint32_t kDataChunkFramesBytes = 32768;

private:
    void Build(const Options& options, Util::OperationStatus& status);
    bool OpenTempFile(const Options& options, Util::OperationStatus& status);
    template <typename T>
    bool Read(EditList::Reader* reader, uint32_t frameCount, T* destination, uint32_t* framesRead, int* error);
    bool ReadFileFrames(int kind, uint64_t bytePosition, uint64_t frames, float* destination, int* error);
    bool ReadFileFrames(int kind, uint64_t bytePosition, uint64_t frames, double* destination, int* error);

    mutable Atomic::CriticalSection lock_;
    checked_value<uint32_t> number_;
    uint64_t tag_ = 0;
    std::unique_ptr<Decode::Decoder> decoder_;
    std::unique_ptr<EditList> editList_;
    std::unique_ptr<File> tempFile_;
    std::unique_ptr<File> dataFile_;
    bool consolidated_ = false;
    std::unique_ptr<RealtimeBufferHolder> realtime_;
    bool keepTempFile_ = false;
    std::vector<uint32_t> extraCodes_;
    Decode::RawBuffer widen_;
};

} // namespace Velmar
