/*
 * Holds one piece of audio as an edit list over up to three sources: a decoder, an optional data
 * file and a temp file that receives edits. Building opens the temp file, the data file and the
 * decoder in that order and makes the edit list last, so a clip with an edit list was built
 * completely. A reader walks one version of the list, and Read fetches each piece from the source
 * it names. Changes append to the temp file first and touch the list afterwards, so a failed write
 * leaves the list as it was.
 */
#include "zoriduz/audio/Clip.h"

#include "zoriduz/audio/TempFolder.h"
#include "zoriduz/audio/decode/FileType.h"
#include "zoriduz/audio/decode/aiff/Decoder.h"
#include "zoriduz/audio/decode/nofile/Decoder.h"
#include "zoriduz/audio/decode/wav/Decoder.h"

#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/UniqueFileName.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace Velmar {

namespace {

constexpr uint32_t kTempNameAttempts = 256;

// For any other type this returns null and leaves result alone, so the caller has to supply the
// error for that case.
std::unique_ptr<Decode::Decoder> MakeFileDecoder(checked_value<int32_t> fileType, const String& path,
                                                 const std::vector<uint32_t>& extraCodes, Decode::Result& result)
{
    if (fileType && *fileType == Decode::Aiff)
        return std::make_unique<Decode::AIFF::Decoder>(path, &result, extraCodes);
    if (fileType && *fileType == Decode::Wav)
        return std::make_unique<Decode::WAV::Decoder>(path, &result, extraCodes);
    return nullptr;
}

Decode::Result Unsupported()
{
    return {Decode::Result::FormatError, String("Unsupported file format")};
}

void RemoveFile(const String& path)
{
    // Callers pass an empty path when no file name was ever obtained. A failed removal is ignored.
    if (!path.IsEmpty())
        ::unlink(Util::Path::ToNative(path).CStr());
}

} // namespace

// Packs the arguments into Options and delegates, leaving channels, sample rate and the remaining
// options at their defaults.
Clip::Clip(Util::OperationStatus* status, checked_value<uint32_t> number, const String& path, const String& tempFolder,
           checked_value<int32_t> fileType, uint64_t tag, std::vector<uint32_t> extraChunkCodes)
    : Clip([&] {
          Options options;
          options.status = status;
          options.number = number;
          options.path = path;
          options.tempFolder = tempFolder;
          options.fileType = fileType;
          options.tag = tag;
          options.extraChunkCodes = std::move(extraChunkCodes);
          return options;
      }())
{
}

Clip::Clip(const Options& options)
    : lock_(String("Velmar Clip %1").Arg(Util::Path::ToNative(options.path))), number_(options.number),
      tag_(options.tag.ValueOr(0)), extraCodes_(options.extraChunkCodes)
{
    // Takes the errors when the caller gave no status. A failed build then shows only in its
    // effects, such as a version count of 0.
    Util::OperationStatus discarded(String("Creating Velmar clip"));
    Build(options, options.status ? *options.status : discarded);
}

bool Clip::OpenTempFile(const Options& options, Util::OperationStatus& status)
{
    int error = 0;
    const String folder = PrivateTempFolder(options.tempFolder, &error);
    String path;
    if (!folder.IsEmpty()) {
        String name("KvVelmar");
        if (options.number)
            name = name + String(".%1").ArgUInt(*options.number);
        // Clip 7 on thread 1201 of process 1200 gets KvVelmar.7.1201.1200.tmp, so clips of
        // different threads or processes start from different names.
        name = name + String(".%1.%2.%3").ArgInt64(::gettid()).ArgInt64(::getpid()).Arg(String("tmp"));
        // Claimed fresh, never reclaimed: a reclaimed name could be another live clip's file.
        path = Util::Path::MakeUniquePath(Util::Path::Combine(folder, name), false, kTempNameAttempts, true);
        // MakeUniquePath hands back no error code here, so an empty path is reported as EEXIST.
        if (path.IsEmpty())
            error = EEXIST;
    }
    bool opened = false;
    if (!path.IsEmpty())
        tempFile_ = std::make_unique<File>(path, &opened, File::OpenReadWrite, &error);
    if (!opened) {
        // The File object exists even when opening failed. It has to go, because the other methods
        // take a non-null tempFile_ as a usable one.
        tempFile_.reset();
        // Gives up the name claimed above, so a failed open leaves no stray file.
        RemoveFile(path);
        status.SetFailed(String("Opening temp file"), error, nullptr);
    }
    return opened;
}

void Clip::Build(const Options& options, Util::OperationStatus& status)
{
    const bool withPath = !options.path.IsEmpty();
    const bool fileless = options.channels && options.sampleRate;
    // Two forms are accepted: a path with neither channels nor sample rate, or no path with both.
    // A path plus a sample rate, for instance, stops here with no edit list and the status
    // untouched.
    if (withPath ? (options.channels || options.sampleRate) : !fileless)
        return;
    if (options.makeTempFile && !OpenTempFile(options, status))
        return;
    if (!options.dataPath.IsEmpty()) {
        int error = 0;
        bool opened = false;
        dataFile_ = std::make_unique<File>(options.dataPath, &opened, File::OpenRead, &error);
        if (!opened) {
            status.SetFailed(String("Opening data file"), error, nullptr);
            return;
        }
    }
    // Starts as a failure because MakeFileDecoder does not write it for an unknown type. The check
    // below then returns before the null decoder is used.
    Decode::Result result = Unsupported();
    if (!withPath)
        decoder_ = std::make_unique<Decode::NoFile::Decoder>(*options.channels, *options.sampleRate,
                                                             options.frameCount.ValueOr(0), &result);
    else
        decoder_ = MakeFileDecoder(options.fileType, options.path, options.extraChunkCodes, result);
    if (!result.IsOk()) {
        status.SetFailed(String("Decode error: ") + result.message, 0, nullptr);
        return;
    }
    int bits = 0;
    bool isFloat = false;
    decoder_->GetSampleFormat(&bits, &isFloat);
    // The list is given the clip's own lock, so both work under the same one.
    editList_ = std::make_unique<EditList>(lock_, decoder_->GetChannelCount(), decoder_->GetFrameCount(),
                                           decoder_->GetSampleRate(), bits, isFloat);
}

Clip::~Clip()
{
    if (tempFile_ && !keepTempFile_) {
        // The path is fetched while the file object is still open, and the file is closed before
        // it is removed. With keepTempFile_ set it stays on disk.
        const String path = tempFile_->GetPath();
        tempFile_->Close();
        RemoveFile(path);
    }
    realtime_.reset();
    dataFile_.reset();
    tempFile_.reset();
    editList_.reset();
    decoder_.reset();
}

bool Clip::SwitchTempFile(const String& path)
{
    Atomic::ScopedLock hold(lock_);
    if (!tempFile_)
        return false;
    bool opened = false;
    auto file = std::make_unique<File>(path, &opened, File::OpenReadWrite, nullptr);
    // The edit list keeps its byte offsets into the temp file, so the replacement must hold the
    // same data at the same places. Only the size is compared; the caller answers for the content.
    if (!opened || file->GetSize() != tempFile_->GetSize())
        return false;
    // The previous file is closed but not deleted. From here on the destructor's removal applies
    // to the new path.
    tempFile_->Close();
    tempFile_ = std::move(file);
    return true;
}

bool Clip::AdoptTempFile(const String& path, std::vector<EditList::Version> versions, checked_value<int> readersVersion)
{
    Atomic::ScopedLock hold(lock_);
    bool opened = false;
    auto file = std::make_unique<File>(path, &opened, File::OpenReadWrite, nullptr);
    // Nothing in the clip has changed yet, so this return and the one in the loop below leave the
    // old file and versions in force.
    if (!opened)
        return false;
    const int channels = editList_ ? editList_->GetChannelCount() : GetChannelCount();
    // Temp file samples are 4-byte floats, so a stereo frame takes 8 bytes.
    const uint64_t frameBytes = static_cast<uint64_t>(std::max(channels, 0)) * 4;
    const uint64_t size = file->GetSize();
    for (const EditList::Version& version : versions) {
        // With 8-byte frames, an 8000-byte file and an offset of 4000, a segment may have 500
        // frames; 501 rejects the whole adoption. Segments from other sources are not checked.
        for (const EditList::Segment& s : version.segments) {
            if (s.kind != EditList::FromTempFile)
                continue;
            // Every frame the segment names must be in the file; checked without overflow.
            if (s.offset > size || (frameBytes != 0 && s.length > (size - s.offset) / frameBytes))
                return false;
        }
    }
    // Taken before the move below empties tempFile_.
    const String oldPath = tempFile_ ? tempFile_->GetPath() : String();
    std::unique_ptr<File> old = std::move(tempFile_);
    tempFile_ = std::move(file);
    if (editList_)
        editList_->SetVersions(versions, readersVersion);
    // The old file is deleted only after the list has switched to the new versions, which no
    // longer refer to it.
    if (old) {
        old->Close();
        RemoveFile(oldPath);
    }
    return true;
}

int Clip::GetSourceKind() const
{
    Atomic::ScopedLock hold(lock_);
    if (!decoder_)
        return Decode::Decoder::NoFile;
    const int kind = decoder_->GetKind();
    // A clip without a decodable file that has a data file reports 3, the state UseDataFile sets
    // up.
    return kind == Decode::Decoder::NoFile && dataFile_ ? 3 : kind;
}

void Clip::GetSampleFormat(int* bits, bool* isFloat) const
{
    Atomic::ScopedLock hold(lock_);
    // Without a decoder both outputs keep the caller's values, whereas GetVersionFormat clears
    // them.
    if (decoder_)
        decoder_->GetSampleFormat(bits, isFloat);
}

bool Clip::ReplaceFrame(uint64_t position, const float* frame, int* error)
{
    Atomic::ScopedLock hold(lock_);
    // The position must lie inside version 0, so this can replace a frame but not extend the clip.
    if (!tempFile_ || !editList_ || frame == nullptr || position >= editList_->GetVersionLength(0))
        return false;
    uint64_t offset = 0;
    const std::size_t bytes = std::size_t(editList_->GetChannelCount()) * sizeof(float);
    if (!tempFile_->Append(bytes, frame, &offset, error))
        return false;
    // Points this one frame at the bytes just appended. The frame's former data stays where it
    // was.
    editList_->ApplyEdit(0, {position, 1, offset, 1}, false);
    return true;
}

// This and the next three getters describe the current source, not the edits. They change when
// Reopen or UseDataFile swaps the decoder, while the version getters further down ask the edit
// list.
int Clip::GetChannelCount() const
{
    Atomic::ScopedLock hold(lock_);
    return decoder_ ? decoder_->GetChannelCount() : 0;
}

uint64_t Clip::GetFrameCount() const
{
    Atomic::ScopedLock hold(lock_);
    return decoder_ ? decoder_->GetFrameCount() : 0;
}

float Clip::GetSampleRate() const
{
    Atomic::ScopedLock hold(lock_);
    return decoder_ ? decoder_->GetSampleRate() : 0.0f;
}

uint64_t Clip::GetFileSize() const
{
    Atomic::ScopedLock hold(lock_);
    return decoder_ ? decoder_->GetFileSize() : 0;
}

uint64_t Clip::GetVersionLength(int version) const
{
    return editList_ ? editList_->GetVersionLength(version) : 0;
}

float Clip::GetVersionSampleRate(int version) const
{
    return editList_ ? editList_->GetVersionSampleRate(version) : 0.0f;
}

void Clip::GetVersionFormat(int version, int* bits, bool* isFloat) const
{
    if (editList_) {
        editList_->GetVersionFormat(version, bits, isFloat);
        return;
    }
    if (bits)
        *bits = 0;
    if (isFloat)
        *isFloat = false;
}

int Clip::GetVersionCount() const
{
    return editList_ ? editList_->GetVersionCount() : 0;
}

std::unique_ptr<EditList::Reader> Clip::CreateReader(int version)
{
    return editList_ ? editList_->CreateReader(version) : nullptr;
}

RealtimeBufferHolder* Clip::GetRealtimeBuffers()
{
    Atomic::ScopedLock hold(lock_);
    if (!number_)
        return nullptr;
    // Made on first request with the channel count of that moment, then kept. The clip owns it, so
    // the returned pointer is good only while the clip lives.
    if (!realtime_)
        realtime_ = std::make_unique<RealtimeBufferHolder>(*number_, decoder_ ? decoder_->GetChannelCount() : 0);
    return realtime_.get();
}

bool Clip::ReadFileFrames(int kind, uint64_t bytePosition, uint64_t frames, float* destination, int* error)
{
    // Any kind other than FromDataFile reads the temp file; Read has already dealt with decoder
    // and silence pieces.
    File* file = kind == EditList::FromDataFile ? dataFile_.get() : tempFile_.get();
    if (!file) {
        if (error)
            *error = EBADF;
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(frames) *
                              static_cast<std::size_t>(editList_->GetChannelCount()) * 4;
    return file->Read(bytes, destination, &bytePosition, error);
}

bool Clip::ReadFileFrames(int kind, uint64_t bytePosition, uint64_t frames, double* destination, int* error)
{
    // Widened through a float buffer of bounded size.
    const auto channels = static_cast<std::size_t>(editList_->GetChannelCount());
    const uint64_t step = 16384;
    // 40000 frames are read as 16384, 16384 and 7232, so the buffer does not grow with the
    // request.
    for (uint64_t done = 0; done < frames;) {
        const uint64_t piece = std::min(step, frames - done);
        // The buffer is a member reused from call to call, so this must run under the clip's lock,
        // as it does from Read.
        auto* buffer = reinterpret_cast<float*>(widen_.Reserve(static_cast<std::size_t>(piece) * channels * 4));
        if (!buffer) {
            if (error)
                *error = ENOMEM;
            return false;
        }
        // File positions count 4-byte samples whatever the destination type: in stereo the second
        // piece starts 131072 bytes after the first.
        if (!ReadFileFrames(kind, bytePosition + done * channels * 4, piece, buffer, error))
            return false;
        std::copy(buffer, buffer + piece * channels, destination + done * channels);
        done += piece;
    }
    return true;
}

// Fills the destination piece by piece, each from one source, under the lock throughout. Reaching
// the end of the version is a success with fewer frames, so callers must compare framesRead with
// what they asked for.
template <typename T>
bool Clip::Read(EditList::Reader* reader, uint32_t frameCount, T* destination, uint32_t* framesRead, int* error)
{
    Atomic::ScopedLock hold(lock_);
    uint32_t done = 0;
    if (framesRead)
        *framesRead = 0;
    // Asking for nothing succeeds even with a null reader or destination, so this check comes
    // before theirs.
    if (frameCount == 0)
        return true;
    if (!reader || !editList_ || !destination)
        return false;
    const auto channels = static_cast<std::size_t>(editList_->GetChannelCount());
    while (done < frameCount) {
        int kind = 0;
        uint64_t frame = 0;
        uint64_t byte = 0;
        const auto piece = static_cast<uint32_t>(reader->NextPiece(frameCount - done, &kind, &frame, &byte));
        // The reader has no more frames; without this exit the loop would not end.
        if (piece == 0)
            break;
        T* out = destination + std::size_t {done} * channels;
        bool ok;
        switch (kind) {
        case EditList::FromDecoder:
            if (!decoder_)
                return false;
            // The decoder is asked for the destination's own type, so double callers do not pass
            // through float as file pieces do.
            if constexpr (std::is_same_v<T, float>)
                ok = decoder_->ReadFloat(frame, piece, out, error);
            else
                ok = decoder_->ReadDouble(frame, piece, out, error);
            break;
        case EditList::Silence:
            std::fill_n(out, std::size_t {piece} * channels, T(0));
            ok = true;
            break;
        default:
            ok = ReadFileFrames(kind, byte, piece, out, error);
            break;
        }
        if (!ok)
            return false;
        done += piece;
        // Updated after each piece, so a later failure still tells the caller how many frames are
        // valid.
        if (framesRead)
            *framesRead = done;
    }
    return true;
}

bool Clip::ReadInterleaved(EditList::Reader* reader, uint32_t frameCount, double* destination, uint32_t* framesRead,
                           int* error)
{
    return Read(reader, frameCount, destination, framesRead, error);
}

bool Clip::ReadInterleaved(EditList::Reader* reader, uint32_t frameCount, float* destination, uint32_t* framesRead,
                           int* error)
{
    return Read(reader, frameCount, destination, framesRead, error);
}

// Copies version 0 and then the data file into the temp file and finally points the edit list at
// the copies. A cancelled or failed run returns false with the list unchanged, and a later call
// starts again from the beginning.
bool Clip::Consolidate(Progress* progress, bool* cancelled, int* error)
{
    if (cancelled)
        *cancelled = false;
    // A finished run is not repeated: later calls succeed at once without reporting progress.
    if (consolidated_)
        return true;
    if (!tempFile_ || !editList_)
        return false;
    const std::unique_ptr<EditList::Reader> reader = editList_->CreateReader(0);
    const auto channels = static_cast<uint64_t>(editList_->GetChannelCount());
    const uint64_t frames = editList_->GetVersionLength(0);
    const uint64_t dataSize = dataFile_ ? dataFile_->GetSize() : 0;
    // Progress counts bytes of both parts: 100000 stereo frames are 800000 bytes, so with a
    // 200000-byte data file the audio ends at 0.8.
    const uint64_t total = frames * channels * 4 + dataSize;
    uint64_t copied = 0;
    const auto carryOn = [&] {
        if (progress) {
            progress->SetProgress(total ? static_cast<float>(static_cast<double>(copied) / static_cast<double>(total))
                                        : 0.0f);
            // Tested before each chunk and outside the lock, so cancelling waits for one chunk at
            // most.
            if (progress->IsCancelled()) {
                if (cancelled)
                    *cancelled = true;
                return false;
            }
        }
        return true;
    };

    // Both loops share this buffer, so it takes the larger of their chunk sizes.
    const std::size_t chunkBytes = static_cast<std::size_t>(
        std::max<uint64_t>(kConsolidateFrames * channels * 4, channels * kDataChunkFramesBytes));
    std::vector<uint8_t> buffer(chunkBytes);
    uint64_t audioBase = 0;
    for (uint64_t done = 0; done < frames;) {
        if (!carryOn())
            return false;
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(kConsolidateFrames, frames - done));
        // Held for one chunk only, so other threads can use the clip in between. ReadInterleaved
        // takes the same lock again, so it must allow nested holds by one thread.
        Atomic::ScopedLock hold(lock_);
        uint32_t got = 0;
        // The length came from the version itself, so a short read counts as failure and not as
        // the end.
        if (!ReadInterleaved(reader.get(), n, reinterpret_cast<float*>(buffer.data()), &got, error) || got != n)
            return false;
        uint64_t offset = 0;
        if (!tempFile_->Append(std::size_t {n} * channels * 4, buffer.data(), &offset, error))
            return false;
        // Only the first offset is kept for Rebase, so the chunks must lie back to back: nothing
        // else may append to the temp file during the run.
        if (done == 0)
            audioBase = offset;
        done += n;
        copied += uint64_t {n} * channels * 4;
    }
    // The data file is copied byte for byte without interpreting it. Without one the loop is
    // skipped and the base stays 0.
    uint64_t extraBase = 0;
    for (uint64_t done = 0; done < dataSize;) {
        if (!carryOn())
            return false;
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(dataSize - done, channels * kDataChunkFramesBytes));
        Atomic::ScopedLock hold(lock_);
        uint64_t offset = 0;
        if (!dataFile_->Read(n, buffer.data(), &done, error) || !tempFile_->Append(n, buffer.data(), &offset, error))
            return false;
        if (done == 0)
            extraBase = offset;
        done += n;
        copied += n;
    }
    // Comes after the last append, so the list does not refer to a half-written copy.
    editList_->Rebase(audioBase, extraBase);
    consolidated_ = true;
    return true;
}

// The objects stay in place when closed, so Reopen and UseDataFile can open them again with an
// empty path.
void Clip::CloseSources()
{
    Atomic::ScopedLock hold(lock_);
    if (decoder_)
        decoder_->Close();
    if (dataFile_)
        dataFile_->Close();
}

bool Clip::IsSourceOpen() const
{
    Atomic::ScopedLock hold(lock_);
    return decoder_ && decoder_->IsOpen();
}

Decode::Result Clip::Reopen(const String& path, checked_value<int32_t> fileType)
{
    Atomic::ScopedLock hold(lock_);
    if (path.IsEmpty()) {
        if (!decoder_)
            return {Decode::Result::ReadError, String()};
        // With an empty path the existing decoder is kept and does the reopening itself.
        return decoder_->Reopen(String());
    }
    Decode::Result result;
    // The clip's own extra codes: a "vess" file must stay readable after a move.
    std::unique_ptr<Decode::Decoder> decoder = MakeFileDecoder(fileType, path, extraCodes_, result);
    // An unknown type leaves the present decoder in place. The error is a format error if there is
    // one, and a read error if the clip has none.
    if (!decoder)
        return decoder_ ? Unsupported() : Decode::Result {Decode::Result::ReadError, String()};
    // The new decoder takes over whatever its result says, so callers must check the returned
    // value before reading.
    decoder_ = std::move(decoder);
    return result;
}

bool Clip::UseDataFile(const String& path, int* error)
{
    Atomic::ScopedLock hold(lock_);
    // Channel count and rate are read before the decoder is replaced, since the new one has no
    // file to learn them from.
    const int channels = decoder_ ? decoder_->GetChannelCount() : 0;
    const float rate = decoder_ ? decoder_->GetSampleRate() : 0.0f;
    decoder_ = std::make_unique<Decode::NoFile::Decoder>(channels, rate, 0, nullptr);
    if (path.IsEmpty()) {
        if (!dataFile_)
            return false;
        // An empty path means opening the data file the clip already has, for example after
        // CloseSources.
        dataFile_->Open(File::OpenRead, error);
    } else {
        bool opened = false;
        dataFile_ = std::make_unique<File>(path, &opened, File::OpenRead, error);
    }
    return dataFile_->IsOpen();
}

} // namespace Velmar
