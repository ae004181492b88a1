/*
 * Saves, restores and compares an instance's state as one chunk that holds a length and the bytes
 * of each element, in the order Elements() gives. Sizing and writing walk the elements separately,
 * so both have to see the same sizes or the write fails. SetState wraps LoadChunk in notices to
 * the editor and the transform, while CompareState uses the same splitter and loads nothing.
 * HandleStateCall keeps the bytes it measured for a size query and hands them to the next matching
 * full write.
 */
#include "plugincore/Plugin.h"

#include "plugincore/StateChunk.h"
#include "plugincore/TransformBase.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"

#include <cstring>
#include <exception>

uint32_t Plugin::GetStateSize()
{
    if (stateSizeFixed_)
        return cachedStateSize_;
    transform_->BeforeStateSize();
    uint64_t total = 0;
    // Each element costs its state plus 4 bytes for the length: states of 10 and 6 bytes make 14 +
    // 10 = 24.
    for (DSP::Element* element : Elements())
        total += uint64_t(DSP::Element::GetStateSize(*element)) + 4;
    // The sum is kept in 64 bits and capped, so a huge total gives UINT32_MAX instead of wrapping
    // to a small number.
    return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

bool Plugin::WriteState(uint32_t size, void* buffer)
{
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t offset = 0;
    for (DSP::Element* element : Elements()) {
        const uint32_t n = DSP::Element::GetStateSize(*element);
        if (uint64_t(size) < offset + n + 4)
            return false;
        std::memcpy(out + offset, &n, 4);
        // The element framework writes one form of its state for both variants.
        if (!DSP::Element::SaveState(*element, out + offset + 4, n))
            return false;
        offset += uint64_t(n) + 4;
    }
    // The buffer must fit exactly: for 24 bytes of state, a buffer of 30 is filled up to 24 and
    // still answers false.
    return offset == size;
}

bool Plugin::GetState(uint32_t size, void* buffer)
{
    return WriteState(size, buffer);
}

bool Plugin::GetFullState(uint32_t size, void* buffer)
{
    transform_->BeforeFullState();
    return WriteState(size, buffer);
}

bool Plugin::LoadChunk(uint32_t size, const uint8_t* data)
{
    const std::vector<DSP::Element*> elements = Elements();
    if (stateSizeFixed_ && size != cachedStateSize_)
        return false;
    // The chunk comes from a project file: all of it is checked before anything changes.
    std::vector<StateChunk::Part> parts;
    const bool valid = StateChunk::Split(
        data, size, static_cast<uint32_t>(elements.size()),
        [&](uint32_t i, const StateChunk::Part& part) {
            // CompareState serves as a parser here: only whether it has an answer counts, not
            // whether the states are equal.
            return DSP::Element::CompareState(*elements[i], part.data, part.size, 0.0f).IsValid();
        },
        parts);
    if (!valid)
        return false;
    // Taken after the check and before the first load. If the snapshot fails, loading still goes
    // on, but a refusal then has nothing to go back to.
    std::vector<uint8_t> before(GetStateSize());
    const bool haveBefore = GetFullState(static_cast<uint32_t>(before.size()), before.data());
    // An element that cannot take what the chunk holds (no temporary folder for a pool's
    // sample) refuses it as a whole.
    const auto load = [](DSP::Element& element, const StateChunk::Part& part) {
        try {
            return DSP::Element::LoadState(element, part.data, part.size);
        } catch (const std::exception&) {
            return false;
        }
    };
    for (size_t i = 0; i < elements.size(); ++i) {
        if (load(*elements[i], parts[i]))
            continue;
        // An element refused after all: put back the sound as it was.
        std::vector<StateChunk::Part> old;
        // The way back includes element i itself, which may have changed before it refused;
        // elements after i were not touched yet.
        if (haveBefore &&
            StateChunk::Split(before.data(), before.size(), static_cast<uint32_t>(elements.size()), nullptr, old))
            for (size_t j = 0; j <= i; ++j)
                load(*elements[j], old[j]);
        return false;
    }
    return true;
}

bool Plugin::SetState(uint32_t size, const void* data)
{
    if (editorHost_)
        editorHost_->OnStateWillLoad();
    if (DSP::DSPSetBase* set = GetSet())
        set->PollParameterChanges();
    const bool loaded = LoadChunk(size, static_cast<const uint8_t*>(data));
    // This and the notices below run after a refused chunk too, so each OnStateWillLoad gets its
    // OnStateLoaded; only the return value tells the two apart.
    transform_->AfterStateRestore();
    OnStateChanged();
    if (editorHost_)
        editorHost_->OnStateLoaded();
    return loaded;
}

bool Plugin::CompareState(uint32_t size, const void* data, float tolerance, bool& match)
{
    // Stays true when the chunk cannot be read, so a caller has to look at the return value before
    // match.
    match = true;
    const std::vector<DSP::Element*> elements = Elements();
    if (stateSizeFixed_ && size != cachedStateSize_)
        return false;
    bool all = true;
    std::vector<StateChunk::Part> parts;
    const bool parsed = StateChunk::Split(
        static_cast<const uint8_t*>(data), size, static_cast<uint32_t>(elements.size()),
        [&](uint32_t i, const StateChunk::Part& part) {
            const checked_value<bool> same = DSP::Element::CompareState(*elements[i], part.data, part.size, tolerance);
            if (!same.IsValid())
                return false;
            // A difference does not end the split, because a later part may still be malformed and
            // turn the whole answer into false.
            all = all && same.Value();
            return true;
        },
        parts);
    if (!parsed)
        return false;
    match = all;
    return true;
}

int32_t Plugin::HandleStateCall(KvStateRecord& record)
{
    if (record.subOperation == kStateSize) {
        // The bytes measured now are the ones a following full write of this size gets, so
        // a change in between cannot fail the save.
        measured_.assign(GetStateSize(), 0);
        measuredValid_ = GetFullState(static_cast<uint32_t>(measured_.size()), measured_.data());
        record.size = static_cast<uint32_t>(measured_.size());
        return kPluginOk;
    }
    // The kept bytes serve one write. A null buffer, another size or a second write goes to
    // PluginCore, which handles the record instead.
    if (record.subOperation == kStateWriteFull && measuredValid_ && record.data != nullptr &&
        record.size == measured_.size()) {
        std::memcpy(record.data, measured_.data(), measured_.size());
        measuredValid_ = false;
        return kPluginOk;
    }
    return PluginCore::HandleStateCall(record);
}
