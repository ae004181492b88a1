// The synth element's extra bytes: its state blob, the latest full one and a fresh
// element's, and the load mode callers set around loads.

#include "vesk/synth/element/VeskElement.h"

#include <cstring>
#include <utility>

namespace DSP::Vesk {

namespace {

// Copies only into a buffer of exactly the blob's size; a caller whose size no
// longer matches gets nothing.
uint32_t CopyIfSized(const Util::ByteStream& blob, void* buffer, uint32_t size)
{
    const auto& bytes = blob.GetBytes();
    const auto length = static_cast<uint32_t>(bytes.size());
    if (buffer != nullptr && size == length && length != 0)
        std::memcpy(buffer, bytes.data(), length);
    return length;
}

// Puts the caller's load mode back however the read ends.
class LoadModeRestorer {
public:
    explicit LoadModeRestorer(VeskElement& element) : element_(element), saved_(element.GetLoadMode()) {}
    ~LoadModeRestorer() { element_.SetLoadMode(saved_.first, saved_.second); }
    LoadModeRestorer(const LoadModeRestorer&) = delete;
    LoadModeRestorer& operator=(const LoadModeRestorer&) = delete;

private:
    VeskElement& element_;
    std::pair<uint32_t, bool> saved_;
};

} // namespace

uint32_t VeskElement::GetExtraBytesSize()
{
    // A failed write still leaves its partial bytes for the callers.
    WriteState(*stateStreamA_);
    return static_cast<uint32_t>(stateStreamA_->GetBytes().size());
}

void VeskElement::WriteExtraBytes(void* buffer, uint32_t size)
{
    GetExtraBytesSize();
    CopyIfSized(*stateStreamA_, buffer, size);
}

uint32_t VeskElement::GetCachedExtraBytesSize()
{
    if (stateStreamB_->GetBytes().empty())
        WriteDefaultState(*stateStreamB_);
    return static_cast<uint32_t>(stateStreamB_->GetBytes().size());
}

void VeskElement::WriteCachedExtraBytes(void* buffer, uint32_t size)
{
    GetCachedExtraBytesSize();
    CopyIfSized(*stateStreamB_, buffer, size);
}

void VeskElement::ReadExtraBytes(const void* buffer, uint32_t size)
{
    LoadModeRestorer restore(*this);
    // A caller's load (a preset, or one that keeps the reference) keeps its mode;
    // only a bare state read counts as the element's own state.
    if (!loading_)
        SetLoadMode(kLoadOwnState, true);
    Util::ByteStream stream(size, buffer);
    // The parameters read before the blob stay applied when the blob is refused: the slot
    // still follows the gain they set, so the state saves as one that restores as itself.
    if (!ReadState(stream))
        FollowMasterGain();
}

void VeskElement::OnBeginUpdate()
{
    updating_ = true;
}

void VeskElement::OnEndUpdate()
{
    // A blob without extra bytes sets the gain but never reaches the blob reader.
    if (built_)
        FollowMasterGain();
    updating_ = false;
    // The pools are read by now; a pool the reader kept as it was may still lack its mode's sample.
    const std::bitset<SynthData::kPoolCount> follow = std::exchange(pitchModesToFollow_, {});
    for (uint32_t n = 0; n < SynthData::kPoolCount; ++n)
        if (follow[n])
            FollowPitchMode(n);
}

} // namespace DSP::Vesk
