/*
 * Keeps the versions of an edited sound as lists of segments and turns positions in them into
 * source positions. ApplyEdit cuts segments at the edges of the edit with SplitAt, drops the
 * removed ones with RemoveRange, puts in the new one and shifts the rest, so only segment data
 * changes and no audio. Readers register through CreateReader and cache the index of their current
 * segment, so code that changes a version's segment layout must make its readers look up again.
 * The owner's lock is shared by list and readers and is taken again inside calls that already hold
 * it, so it must be re-entrant.
 */
#include "zoriduz/audio/EditList.h"

#include <algorithm>

namespace Velmar {

namespace {

// (index, true) for the segment holding the position.
std::pair<std::size_t, bool> FindSegment(const EditList::Version& version, uint64_t position)
{
    for (std::size_t i = 0; i < version.segments.size(); ++i) {
        const EditList::Segment& s = version.segments[i];
        // Comparing the distance from the start, not start + length, cannot overflow. A segment of
        // 10 frames from 20 holds 20 to 29; 30 belongs to the next one.
        if (s.start <= position && position - s.start < s.length)
            return {i, true};
    }
    return {0, false};
}

} // namespace

EditList::EditList(Atomic::CriticalSection& lock, int channels, uint64_t frameCount, float sampleRate,
                   int bitsPerSample, bool isFloat)
    : lock_(lock), channels_(channels)
{
    Version first {frameCount, sampleRate, bitsPerSample, isFloat, {}};
    // A zero-length segment could hold no position, so an empty source starts with no segments.
    if (frameCount > 0)
        first.segments.push_back({0, frameCount, FromDecoder, 0});
    versions_.push_back(std::move(first));
}

EditList::~EditList()
{
    // Readers still alive are marked unregistered, so their later Unregister returns before it
    // touches the destroyed list.
    Atomic::ScopedLock hold(lock_);
    for (Reader* reader : readers_)
        reader->registered_ = false;
}

int EditList::GetVersionCount() const
{
    Atomic::ScopedLock hold(lock_);
    return static_cast<int>(versions_.size());
}

uint64_t EditList::GetVersionLength(int version) const
{
    Atomic::ScopedLock hold(lock_);
    return Exists(version) ? versions_[version].length : 0;
}

float EditList::GetVersionSampleRate(int version) const
{
    Atomic::ScopedLock hold(lock_);
    return Exists(version) ? versions_[version].sampleRate : 0.0f;
}

void EditList::GetVersionFormat(int version, int* bits, bool* isFloat) const
{
    Atomic::ScopedLock hold(lock_);
    const bool exists = Exists(version);
    if (bits)
        *bits = exists ? versions_[version].bitsPerSample : 0;
    if (isFloat)
        *isFloat = exists && versions_[version].isFloat;
}

std::vector<EditList::Version> EditList::GetVersions() const
{
    Atomic::ScopedLock hold(lock_);
    return versions_;
}

void EditList::CopyVersion(int target, int source)
{
    Atomic::ScopedLock hold(lock_);
    if (target < 0 || !Exists(source))
        return;
    // Copied out first, since emplace_back may reallocate versions_ and leave a reference to the
    // source dangling.
    const Version copy = versions_[source];
    while (!Exists(target))
        versions_.emplace_back();
    versions_[target] = copy;
}

// Makes position a segment boundary. Nothing happens when it already is one or lies at or past the
// end. The caller holds the lock.
void EditList::SplitAt(Version& version, uint64_t position)
{
    const auto [index, found] = FindSegment(version, position);
    if (!found || version.segments[index].start == position)
        return;
    Segment second = version.segments[index];
    // Splitting a stereo segment of 100 frames at its frame 40 leaves 40 and 60 frames. The second
    // part's offset grows by 40 for the decoder, which counts frames, but by 40 * 8 = 320 for a
    // file, which counts bytes.
    const uint64_t cut = position - second.start;
    version.segments[index].length = cut;
    second.start = position;
    second.length -= cut;
    if (second.kind == FromDecoder)
        second.offset += cut;
    else if (second.kind == FromDataFile || second.kind == FromTempFile)
        second.offset += cut * FrameBytes();
    version.segments.insert(version.segments.begin() + static_cast<std::ptrdiff_t>(index) + 1, second);
}

// Erases the segments that cover the range and returns the index where an insertion at start
// belongs. Both ends must already be boundaries, which is why ApplyEdit splits first.
std::size_t EditList::RemoveRange(Version& version, uint64_t start, uint64_t length)
{
    auto& segments = version.segments;
    if (segments.empty())
        return 0;
    if (start == segments.back().End())
        return segments.size();
    const auto first = std::find_if(segments.begin(), segments.end(),
                                    [&](const Segment& s) { return s.start == start; });
    if (first == segments.end())
        return 0;
    const std::size_t index = static_cast<std::size_t>(first - segments.begin());
    if (length != 0) {
        // When the range reaches the end of the version no segment starts there, so last is end()
        // and everything from first on goes.
        const auto last = std::find_if(first, segments.end(),
                                       [&](const Segment& s) { return s.start == start + length; });
        segments.erase(first, last);
    }
    return index;
}

void EditList::ApplyEdit(int versionIndex, const Edit& edit, bool silence)
{
    Atomic::ScopedLock hold(lock_);
    if (!Exists(versionIndex))
        return;
    Version& version = versions_[versionIndex];
    const uint64_t end = version.segments.empty() ? 0 : version.segments.back().End();
    // Checked in this order the subtraction cannot wrap, and nothing has been changed yet when the
    // edit is refused. start == end is allowed and appends.
    if (edit.start > end || edit.removeLength > end - edit.start)
        return;
    // Unsigned wrap-around makes a net removal come out right: inserting 3 and removing 5 adds
    // 2^64 - 2, which shortens the length by 2.
    version.length += edit.insertLength - edit.removeLength;
    SplitAt(version, edit.start);
    if (edit.removeLength != 0)
        SplitAt(version, edit.start + edit.removeLength);
    std::size_t i = RemoveRange(version, edit.start, edit.removeLength);
    auto& segments = version.segments;
    if (edit.insertLength != 0) {
        Segment* before = i > 0 ? &segments[i - 1] : nullptr;
        // Frames appended right after the previous insert extend it.
        if (before && before->kind == FromTempFile && !silence &&
            before->offset + before->length * FrameBytes() == edit.sourcePosition) {
            // Growing the previous segment keeps the list short when a recording arrives in many
            // blocks. i stays put, because the segment at i is already the first one to shift.
            before->length += edit.insertLength;
        } else {
            segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i),
                            {edit.start, edit.insertLength, silence ? Silence : FromTempFile, edit.sourcePosition});
            // Steps over the new segment, whose start is already right, so that the loop below
            // shifts only those behind it.
            ++i;
        }
    }
    if (edit.insertLength != edit.removeLength) {
        // Restores contiguity. An edit that replaces as many frames as it removes moves nothing.
        for (std::size_t k = i; k < segments.size(); ++k)
            segments[k].start += edit.insertLength - edit.removeLength;
    }
    // Readers keep their frame position but their cached segment index may be stale. A reader that
    // had run off the end becomes valid again if the version grew past its position.
    for (Reader* reader : readers_) {
        if (reader->version_ == versionIndex)
            reader->LookUp();
    }
}

void EditList::SetVersions(const std::vector<Version>& versions, checked_value<int> version)
{
    Atomic::ScopedLock hold(lock_);
    if (versions.empty())
        return;
    // Skips the copy when the caller passes the list's own vector.
    if (&versions != &versions_)
        versions_ = versions;
    for (Reader* reader : readers_)
        reader->SelectVersion(version);
}

// Turns frame offsets of the decoder into byte offsets: with audioBase 1000 and stereo, frame 100
// becomes 1000 + 100 * 8 = 1800. Data-file offsets are bytes already and only move by extraBase.
// The number and order of segments stay the same, so readers need no new lookup.
void EditList::Rebase(uint64_t audioBase, uint64_t extraBase)
{
    Atomic::ScopedLock hold(lock_);
    for (Version& version : versions_) {
        for (Segment& s : version.segments) {
            if (s.kind == FromDecoder) {
                s.kind = FromTempFile;
                s.offset = audioBase + s.offset * FrameBytes();
            } else if (s.kind == FromDataFile) {
                s.kind = FromTempFile;
                s.offset += extraBase;
            }
        }
    }
}

std::unique_ptr<EditList::Reader> EditList::CreateReader(int version)
{
    Atomic::ScopedLock hold(lock_);
    std::unique_ptr<Reader> reader(new Reader(*this, version));
    readers_.push_back(reader.get());
    return reader;
}

EditList::Reader::Reader(EditList& list, int version) : list_(&list), version_(version)
{
    LookUp();
}

EditList::Reader::~Reader()
{
    Unregister();
}

void EditList::Reader::Unregister()
{
    if (!registered_)
        return;
    Atomic::ScopedLock hold(list_->lock_);
    auto& readers = list_->readers_;
    readers.erase(std::remove(readers.begin(), readers.end(), this), readers.end());
    registered_ = false;
}

// Finds the segment for position_ again. Takes no lock itself, so callers must hold the list's.
void EditList::Reader::LookUp()
{
    if (!list_->Exists(version_)) {
        segment_ = 0;
        valid_ = false;
        return;
    }
    std::tie(segment_, valid_) = FindSegment(list_->versions_[version_], position_);
}

void EditList::Reader::Seek(uint64_t position)
{
    Atomic::ScopedLock hold(list_->lock_);
    // The cached segment already matches the position, since edits refresh it.
    if (position == position_)
        return;
    position_ = position;
    LookUp();
}

// One call never crosses a segment boundary, so callers loop until it returns 0. With 30 frames
// left in a segment and a maximum of 50 it returns 30, and the next call starts in the following
// segment.
uint64_t EditList::Reader::NextPiece(uint64_t maximum, int* kind, uint64_t* decoderPosition, uint64_t* bytePosition)
{
    Atomic::ScopedLock hold(list_->lock_);
    if (kind)
        *kind = 0;
    if (decoderPosition)
        *decoderPosition = 0;
    if (bytePosition)
        *bytePosition = 0;
    if (!valid_ || !list_->Exists(version_))
        return 0;
    const auto& segments = list_->versions_[version_].segments;
    if (segment_ >= segments.size())
        return 0;
    const Segment& s = segments[segment_];
    if (position_ < s.start || position_ - s.start >= s.length)
        return 0;
    const uint64_t offset = position_ - s.start;
    const uint64_t rest = s.length - offset;
    if (kind)
        *kind = s.kind;
    if (s.kind == FromDecoder && decoderPosition)
        *decoderPosition = s.offset + offset;
    if ((s.kind == FromDataFile || s.kind == FromTempFile) && bytePosition)
        *bytePosition = s.offset + offset * list_->FrameBytes();
    // Stops inside the segment, so the cached index stays. Taking exactly the rest goes on below
    // and moves to the next one.
    if (maximum < rest) {
        position_ += maximum;
        return maximum;
    }
    // Segments are contiguous, so the next index holds the next position without a search. After
    // the last one the reader is invalid until a seek, an edit or a version change finds a segment
    // again.
    if (++segment_ >= segments.size()) {
        segment_ = 0;
        valid_ = false;
    }
    position_ += rest;
    return rest;
}

float EditList::Reader::GetSampleRate() const
{
    Atomic::ScopedLock hold(list_->lock_);
    return list_->Exists(version_) ? list_->versions_[version_].sampleRate : 0.0f;
}

void EditList::Reader::SelectVersion(checked_value<int> version)
{
    Atomic::ScopedLock hold(list_->lock_);
    const int count = static_cast<int>(list_->versions_.size());
    if (!version)
        version_ = count - 1;
    else
        version_ = list_->Exists(*version) ? *version : 0;
    position_ = 0;
    LookUp();
}

int EditList::Reader::GetVersion() const
{
    Atomic::ScopedLock hold(list_->lock_);
    return version_;
}

uint64_t EditList::Reader::GetPosition() const
{
    Atomic::ScopedLock hold(list_->lock_);
    return position_;
}

} // namespace Velmar
