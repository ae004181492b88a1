/*
 * Turns the state of the root's element set into one block of bytes for undo and applies such a
 * block again. Capturing first measures every element, then writes header, element states and
 * trailer into a buffer of exactly that size. Reading walks the same layout with a running offset
 * and hands each element its own slice. Elements are matched by their order in the set's map,
 * since no name is stored, so capture and read must see the same set.
 */
#include "vesk/controllers/StateController.h"

#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"

#include <exception>

namespace UI {

namespace {

void PutU16(uint8_t* out, uint16_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
}

void PutU32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

uint16_t GetU16(const uint8_t* in)
{
    return uint16_t(in[0] | (in[1] << 8));
}

uint32_t GetU32(const uint8_t* in)
{
    // Each byte is widened before its shift: a plain uint8_t becomes a signed int, and a top byte
    // of 0x80 or more shifted by 24 would reach the sign bit.
    return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

// Puts the synth element's load mode back however the read ends.
class LoadModeScope {
public:
    explicit LoadModeScope(DSP::Vesk::VeskElement* element) : element_(element)
    {
        if (!element_)
            return;
        saved_ = element_->GetLoadMode();
        element_->SetLoadMode(DSP::Vesk::VeskElement::kLoadOwnState, true);
    }
    ~LoadModeScope()
    {
        if (element_)
            element_->SetLoadMode(saved_.first, saved_.second);
    }
    // A copy would put the saved mode back a second time.
    LoadModeScope(const LoadModeScope&) = delete;
    LoadModeScope& operator=(const LoadModeScope&) = delete;

private:
    DSP::Vesk::VeskElement* element_;
    std::pair<uint32_t, bool> saved_ {0, false};
};

} // namespace

uint32_t StateController::GetSnapshotSize() const
{
    return SnapshotSize(nullptr);
}

uint32_t StateController::SnapshotSize(std::vector<uint32_t>* sizes) const
{
    uint64_t size = kHeaderSize + kTrailerSize;
    if (DSP::DSPSet* set = root_->GetDSPSet())
        for (const auto& [name, element] : set->GetElements()) {
            const uint32_t s = DSP::Element::GetStateSize(*element);
            if (sizes)
                sizes->push_back(s);
            size += 4 + uint64_t(s);
        }
    // The sum is kept in 64 bits so that a total beyond the u32 range is noticed and becomes 0,
    // which CaptureState takes as failure. Two elements of 100 and 50 bytes give 14 + 104 + 54 =
    // 172.
    return size > UINT32_MAX ? 0 : uint32_t(size);
}

bool StateController::CaptureState(std::vector<uint8_t>& buffer, uint16_t flag) const
{
    // Each element's size is found once: finding it may cost a whole write.
    std::vector<uint32_t> sizes;
    const uint32_t n = SnapshotSize(&sizes);
    if (n == 0)
        return false;
    buffer.assign(n, 0);
    if (n < kHeaderSize)
        return false;
    uint8_t* out = buffer.data();
    PutU32(out, kMagic);
    PutU16(out + 4, kVersion);
    PutU16(out + 6, flag);
    uint64_t at = kHeaderSize;
    if (DSP::DSPSet* set = root_->GetDSPSet()) {
        size_t index = 0;
        for (const auto& [name, element] : set->GetElements()) {
            // The set is walked a second time here, so an element more than were measured ends the
            // capture.
            if (index == sizes.size())
                return false;
            const uint32_t s = sizes[index++];
            if (at + 4 + s > n)
                return false;
            PutU32(out + at, s);
            if (!DSP::Element::SaveState(*element, out + at + 4, s))
                return false;
            at += 4 + uint64_t(s);
        }
    }
    if (n - at < 5)
        return false;
    const auto preset = root_->GetPresetController();
    const checked_value<int32_t> marker = preset ? preset->GetSnapshotMarker() : checked_value<int32_t>();
    out[at] = marker ? 1 : 0;
    PutU32(out + at + 1, uint32_t(marker ? *marker : 0));
    if (n - at < kTrailerSize)
        return false;
    out[at + 5] = root_->IsPresetModified() ? 1 : 0;
    // Ending short of the measured size fails as well, for instance when the set has fewer
    // elements than at measuring.
    return at + kTrailerSize == n;
}

bool StateController::RestoreState(const std::vector<uint8_t>& buffer) const
{
    if (buffer.empty())
        return false;
    if (DSP::DSPSet* set = root_->GetDSPSet())
        set->PollParameterChanges();
    const bool read = ReadSnapshot(uint32_t(buffer.size()), buffer.data());
    // Runs after a refused read too, because elements loaded before the refusal keep their new
    // state.
    if (const auto preset = root_->GetPresetController())
        preset->SyncSelectionFromElement();
    return read;
}

bool StateController::ReadSnapshot(uint32_t size, const uint8_t* bytes) const
{
    // Must be declared before loadMode: locals are destroyed in reverse order, so the element
    // handle is still held when the mode is put back.
    const auto element = root_->GetVeskElement();
    const LoadModeScope loadMode(element.get());
    if (size < kHeaderSize || GetU32(bytes) != kMagic || GetU16(bytes + 4) != kVersion || GetU16(bytes + 6) >= 2)
        return false;
    uint64_t at = kHeaderSize;
    if (DSP::DSPSet* set = root_->GetDSPSet()) {
        for (const auto& [name, e] : set->GetElements()) {
            // The checks keep at from passing size, so this subtraction cannot wrap.
            if (size - at < 4)
                return false;
            const uint32_t n = GetU32(bytes + at);
            at += 4;
            if (size - at < n)
                return false;
            bool loaded = false;
            try {
                loaded = DSP::Element::LoadState(*e, bytes + at, n);
            } catch (const std::exception&) {
                loaded = false; // a pool whose sample cannot be made again
            }
            if (!loaded)
                return false;
            at += n;
        }
    }
    if (size - at < 5)
        return false;
    const bool present = bytes[at] != 0;
    // The cast restores the sign: a marker of -1 is stored as four 0xFF bytes and reads back as
    // -1.
    const auto value = int32_t(GetU32(bytes + at + 1));
    if (const auto preset = root_->GetPresetController())
        preset->SetSnapshotMarker(present ? checked_value<int32_t>(value) : checked_value<int32_t>());
    at += 5;
    if (size - at < 1)
        return false;
    root_->SetPresetModified(bytes[at] != 0);
    return at + 1 == size;
}

} // namespace UI
