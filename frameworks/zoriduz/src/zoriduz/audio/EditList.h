#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Velmar {

// What a clip sounds like, as versions of a list of segments that each take a
// run of frames from one source. Edits only split, remove and insert segments;
// no audio moves. The segments of a version are in order and contiguous from 0,
// and the version's length is the end of its last one.
// Any thread; every operation takes the owning clip's lock. Not real-time safe.
class EditList {
public:
    enum SegmentKind : int32_t {
        FromDecoder = 0,  // offset: frame index in the decoded file
        FromDataFile = 1, // offset: byte offset of interleaved 32-bit float frames
        FromTempFile = 2, // offset: byte offset of interleaved 32-bit float frames
        Silence = 3,      // offset unused
    };

    struct Segment {
        uint64_t start;
        uint64_t length;
        int32_t kind;
        uint64_t offset;

        uint64_t End() const { return start + length; }
        bool operator==(const Segment&) const = default;
    };

    struct Version {
        uint64_t length = 0;
        float sampleRate = 0.0f;
        int32_t bitsPerSample = 0;
        bool isFloat = false;
        std::vector<Segment> segments;

        bool operator==(const Version&) const = default;
    };

    struct Edit {
        uint64_t start;
        uint64_t removeLength;
        uint64_t sourcePosition; // byte position of the inserted frames in the temporary file
        uint64_t insertLength;
    };

    class Reader;

    // Version 0 with one decoder segment over the whole file (none for 0 frames).
    EditList(Atomic::CriticalSection& lock, int channels, uint64_t frameCount, float sampleRate, int bitsPerSample,
             bool isFloat);
    virtual ~EditList();
    EditList(const EditList&) = delete;
    EditList& operator=(const EditList&) = delete;

    int GetVersionCount() const;
    // A version that does not exist answers 0, 0 and 0/false.
    uint64_t GetVersionLength(int version) const;
    float GetVersionSampleRate(int version) const;
    void GetVersionFormat(int version, int* bits, bool* isFloat) const;
    // A copy of the versions.
    std::vector<Version> GetVersions() const;
    int GetChannelCount() const { return channels_; }

    // Missing versions up to the target are added empty; a missing source changes nothing.
    void CopyVersion(int target, int source);
    void ApplyEdit(int version, const Edit& edit, bool silence);
    // An empty list changes nothing; every registered reader then selects version
    // (the last when none is given).
    void SetVersions(const std::vector<Version>& versions, checked_value<int> version);
    // After consolidation: decoder and data-file segments point into the temporary file.
    void Rebase(uint64_t audioBase, uint64_t extraBase);
    // Registered with this list; it unregisters itself at the latest when deleted.
    std::unique_ptr<Reader> CreateReader(int version);

private:
    friend class Reader;

    bool Exists(int version) const { return version >= 0 && static_cast<std::size_t>(version) < versions_.size(); }
    uint64_t FrameBytes() const { return static_cast<uint64_t>(channels_) * 4; }
    void SplitAt(Version& version, uint64_t position);
    std::size_t RemoveRange(Version& version, uint64_t start, uint64_t length);

    Atomic::CriticalSection& lock_;
    int channels_;
    std::vector<Version> versions_;
    std::vector<Reader*> readers_;
};

// A cursor on one version that hands out source positions piece by piece.
// Must not outlive its edit list. Any thread; every call takes the list's lock.
class EditList::Reader {
public:
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void Seek(uint64_t position);
    // Up to maximum frames from the position on within one segment; 0 at the end.
    // decoderPosition is set for decoder pieces, bytePosition for file pieces, 0 otherwise.
    uint64_t NextPiece(uint64_t maximum, int* kind, uint64_t* decoderPosition, uint64_t* bytePosition);
    float GetSampleRate() const;
    // The version, or 0 when it does not exist, or the last without one; back to frame 0.
    void SelectVersion(checked_value<int> version);
    void Unregister();

    int GetVersion() const;
    uint64_t GetPosition() const;

private:
    friend class EditList;
    Reader(EditList& list, int version);
    void LookUp();

    EditList* list_;
    int version_ = 0;
    uint64_t position_ = 0;
    std::size_t segment_ = 0;
    bool valid_ = false;
    bool registered_ = true;
};

} // namespace Velmar
