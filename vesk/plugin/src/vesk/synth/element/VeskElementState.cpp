// The synth element's state blob: everything of the element that is not a parameter.

#include "vesk/synth/element/VeskElement.h"

#include "vesk/envelope/VeskEnvelope.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/modulation/ModulationSources.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "dsp/element/ElementHost.h"
#include "dsp/selection/Region.h"

#include "kvbase/util/Exception.h"

#include <bitset>

namespace DSP::Vesk {

namespace {

using Util::Exception::DataStreamIO;

constexpr uint32_t kPools = SynthData::kPoolCount;
// "Master_Gain"'s third modulation amount, and the top of its range in dB.
constexpr uint32_t kMasterGain = 682;
constexpr uint32_t kMasterGainSlot2Amount = 687;
constexpr float kMasterGainTopDb = 6.0f;

const char* const kDefaultMacroName = "Macro";

// Clears the stream first, so the state is all it holds afterwards. The byte order is set before
// the first word, since ReadState reads little-endian: the magic, then three version words, each
// 32 bits wide.
void WriteHeader(Util::ByteStream& stream, const std::array<int32_t, 3>& versions)
{
    stream.Clear();
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    stream << VeskElement::kStateMagic;
    for (int32_t word : versions)
        stream << static_cast<uint32_t>(word);
}

bool BytesRemain(const Util::DataStream& stream)
{
    return !stream.AtEnd();
}

// Throws when fewer than count bytes are left. At position 96 of a 100-byte stream, a count of 4
// passes and a count of 8 throws.
void NeedBytes(const Util::DataStream& stream, uint64_t count)
{
    if (stream.GetSize() - stream.GetPosition() < count)
        KV_THROW(DataStreamIO(String("Ran out of bytes")));
}

} // namespace

// Writes one pool: path, selection flag, the selection if there is one, then the loop start and
// end frames. The short form ends after the path, so the reader must be told the same form. A
// stream exception becomes false and does not leave the method.
bool VeskElement::WritePoolState(Util::DataStream& stream, uint32_t n, bool shortForm)
{
    try {
        const std::shared_ptr<const String> mirrored = GetPoolFilePath(n);
        // A pool with no file, whether the pointer is null or the text empty, is written as an
        // empty path, so the string is present in either form.
        const String path = mirrored && !mirrored->IsEmpty() ? CollapseLibraryPath(*mirrored) : String();
        stream.WriteString(path);
        if (shortForm)
            return true;
        const std::shared_ptr<const Region> selection = GetPoolSelection(n);
        // A selection without a path is left out: it would have no file to apply to.
        const bool hasSelection = selection && !selection->IsEmpty() && !path.IsEmpty();
        stream << hasSelection;
        if (hasSelection && !selection->Write(stream))
            return false;
        stream << GetPoolLoopStartFrame(n) << GetPoolLoopEndFrame(n);
        return true;
    } catch (const DataStreamIO&) {
        return false;
    }
}

// The order here is the format: ReadState takes the fields in exactly this sequence, with no tags
// to find its way by. A field added or moved on one side must change on the other, and in
// WriteDefaultState.
bool VeskElement::WriteState(Util::ByteStream& stream)
{
    try {
        WriteHeader(stream, versionNumbers_);
        for (uint32_t n = 0; n < kPools; ++n)
            if (!WritePoolState(stream, n, false))
                return false;
        for (const String& name : lfoWavetableNames_)
            stream.WriteString(name);
        for (uint32_t m = 0; m < SynthData::kMacroCount; ++m)
            stream.WriteString(GetMacroName(m));
        stream << presetModified_;
        // Both halves must be valid. With only one set, the flag is false and neither string is
        // written.
        const bool hasReference = presetReference_[0].IsValid() && presetReference_[1].IsValid();
        stream << hasReference;
        if (hasReference)
            stream.WriteString(*presetReference_[0]).WriteString(*presetReference_[1]);
        // Entries with no bytes are not counted or written, because the reader rejects a size of
        // 0. With three keys, one of them empty, the stream gets true, a count of 2 and two
        // entries.
        uint32_t entries = 0;
        for (const auto& [key, bytes] : uiState_)
            entries += bytes.empty() ? 0 : 1;
        // An empty store is written as this flag alone, never as a count of 0, which
        // ReadUIStateEntries throws on.
        stream << (entries > 0);
        if (entries > 0) {
            stream << entries;
            for (const auto& [key, bytes] : uiState_) {
                if (bytes.empty())
                    continue;
                stream << key << static_cast<uint32_t>(bytes.size());
                stream.WriteBytes(bytes);
            }
        }
        if (modRouting_)
            modRouting_->WriteRouting(stream);
        return true;
    } catch (const DataStreamIO&) {
        return false;
    }
}

// Has the same layout as WriteState, but with fixed values: each pool gets an empty path, no
// selection and zero loop frames, as WritePoolState's long form would write them.
bool VeskElement::WriteDefaultState(Util::ByteStream& stream)
{
    try {
        WriteHeader(stream, versionNumbers_);
        for (uint32_t n = 0; n < kPools; ++n)
            stream.WriteString(String()) << false << uint64_t(0) << uint64_t(0);
        for (uint32_t i = 0; i < kLFOCount; ++i)
            stream.WriteString(String(VeskElement::kDefaultWavetableName));
        for (uint32_t m = 0; m < SynthData::kMacroCount; ++m)
            stream.WriteString(String(kDefaultMacroName));
        // Not modified, no preset reference, no UI state.
        stream << false << false << false;
        if (modRouting_)
            modRouting_->WriteDefaultRouting(stream);
        return true;
    } catch (const DataStreamIO&) {
        return false;
    }
}

// Each entry is a key, a size and that many bytes, and a key that occurs twice keeps the later
// bytes. Entries stored before a throw stay in the store.
void VeskElement::ReadUIStateEntries(Util::DataStream& stream, UIStateStore& store)
{
    NeedBytes(stream, 4);
    uint32_t count = 0;
    stream >> count;
    if (count == 0)
        KV_THROW(DataStreamIO(String("Found map size of 0 for serialized UI state")));
    // The count needs no limit of its own: each entry takes at least 9 bytes (key, size and one
    // byte of data), so too large a count ends in NeedBytes throwing.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t key = 0;
        uint32_t size = 0;
        NeedBytes(stream, 4);
        stream >> key;
        NeedBytes(stream, 4);
        stream >> size;
        if (size == 0)
            KV_THROW(DataStreamIO(String("Error reading UI state vector size")));
        // Checked before the vector is made: a forged size must not allocate.
        NeedBytes(stream, size);
        std::vector<uint8_t> bytes(size);
        stream.ReadBytes(bytes);
        store[key] = std::move(bytes);
    }
}

// Applies each value as soon as it is read, so a false result can leave the earlier ones in place.
// Returns false for a wrong magic, a failed pool or routing, or a stream exception.
bool VeskElement::ReadState(Util::DataStream& stream)
{
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    try {
        uint32_t magic = 0;
        stream >> magic;
        if (magic != kStateMagic)
            return false;
        // The three version words are only stepped over; their values do not affect the read.
        uint32_t version = 0;
        stream >> version >> version >> version;
        // A failed pool leaves the stream somewhere inside it: nothing after it can be read.
        for (uint32_t n = 0; n < kPools; ++n)
            if (!ReadPoolState(stream, n, false))
                return false;
        // Done once after the last pool and not per pool, because the command follows from which
        // pools are ready.
        ManageTarshInstances();
        timeStretchSettingsChanged_();
        for (uint32_t i = 0; i < kLFOCount; ++i) {
            String name;
            stream.ReadString(name);
            // The result is ignored on purpose of the format: a wavetable that cannot be loaded
            // keeps its name and does not fail the state.
            SetLFOWavetable(name, i);
        }
        for (uint32_t m = 0; m < SynthData::kMacroCount; ++m) {
            String name;
            stream.ReadString(name);
            SetMacroName(m, name);
        }
        // From here to the UI state a section may be missing at the end of the stream, and its
        // default is set before the check. A stream that ends here reads as unmodified.
        presetModified_ = false;
        if (BytesRemain(stream))
            stream >> presetModified_;
        // Outside a load the present reference stays. During one it is dropped, even if the stream
        // holds none, unless the mode keeps it.
        if (loading_ && loadMode_ != kLoadKeepReference)
            presetReference_ = {};
        if (BytesRemain(stream)) {
            bool hasReference = false;
            stream >> hasReference;
            if (hasReference) {
                String first;
                String second;
                // Read whatever the load mode, since the stream must move past both strings to
                // reach the UI state.
                stream.ReadString(first).ReadString(second);
                if (loading_ && loadMode_ == kLoadOwnState)
                    presetReference_ = {checked_value<String>(first), checked_value<String>(second)};
            }
        }
        // Cleared before the check, so a stream without UI state leaves none from the previous
        // state behind.
        uiState_.clear();
        if (BytesRemain(stream)) {
            bool hasUIState = false;
            stream >> hasUIState;
            if (hasUIState)
                ReadUIStateEntries(stream, uiState_);
        }
        if (modRouting_ && !modRouting_->ReadRouting(stream))
            return false;
        // Has to follow ReadRouting: it asks the router which envelopes still have destinations.
        AfterStateRead();
        return true;
    } catch (const DataStreamIO&) {
        return false;
    }
}

void VeskElement::FollowMasterGain()
{
    // The UI side of the slot the master gain handler keeps on the processing side,
    // from the gain just loaded (the processing side takes it over later).
    const float current = DecibelsToFactor(GetFloatParamValue(1, kMasterGain));
    // At the top of the range current equals the divisor and the amount is -1; lower gains bring
    // it closer to 0.
    SetFloatParamValue(1, kMasterGainSlot2Amount, -current / DecibelsToFactor(kMasterGainTopDb));
    if (ElementHost* host = GetElementHost())
        host->RequestUpdate();
}

// The master gain is followed even without a voice controller; the rest concerns voices and is
// skipped then.
void VeskElement::AfterStateRead()
{
    FollowMasterGain();
    if (!voiceController_)
        return;
    // Envelopes the new routing leaves without a destination.
    std::bitset<SynthData::kEnvelopeCount> unrouted;
    // Looked up here and captured by value below, so the posted function works on the routing as
    // just read and does no router lookup on the audio side.
    for (uint32_t i = 0; i < SynthData::kEnvelopeCount; ++i)
        unrouted[i] = router_->GetDestinations(String("ENV%1").ArgUInt(i)).empty();
    // Voice states belong to the audio side: the reactivation restarts only the voices that
    // sound when it runs there, so it is posted whatever this side would see now.
    ReactivateVoices();
    PostFunction([this, unrouted]() KV_REALTIME {
        for (uint32_t i = 0; i < SynthData::kEnvelopeCount; ++i)
            if (unrouted[i])
                for (VeskVoice* voice : voices_)
                    voice->GetModulationSources()->GetEnvelope(i)->Reset();
    });
}

// WriteState stores the pair only when both are valid.
void VeskElement::SetPresetReference(checked_value<String> first, checked_value<String> second)
{
    presetReference_ = {std::move(first), std::move(second)};
}

} // namespace DSP::Vesk
