/*
 * Routes incoming events to voices and remembers what later notes need. A note-on passes from the
 * dispatcher through HandleMIDINoteOn, which tracks keys, to NoteOnAt, which asks the base manager
 * for a voice; if none is given, the event is posted back as a timed event and returns through the
 * same handler. Pedal, pressure and bend are applied to the active voices and also stored, so that
 * notes started later can pick them up. Voices are handled by index, and the voice limit works by
 * moving indices between the base's free and active lists and parked_.
 */
#include "vesk/synth/voices/VeskVoiceController.h"

#include "vesk/instrument/LFOGen.h"
#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/instrument/MIDIFilters.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/modulation/LFOAppliers.h"
#include "vesk/synth/modulation/ModulationSources.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceBuilder.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <cmath>

namespace DSP::Vesk {

namespace {

// Note-on status for the first MIDI channel; PostRetry places it in the top byte of the message it
// posts.
constexpr uint32_t kNoteOnStatus = 0x90;

} // namespace

VeskVoiceController::VeskVoiceController(const std::shared_ptr<VeskVoiceBuilder>& builder, SynthData* synthData,
                                         float sampleRate)
    : Instrument::VoiceManager(builder, kVoiceCount), synthData_(synthData), sampleRate_(sampleRate),
      globalSources_(std::make_shared<ModulationSources>(sampleRate, kMaxChunk, builder->GetDefaultWavetable(),
                                                         builder->GetGlobalPhasor())),
      // In float, as the rate is: 0.02 x 44100 stays 882.
      retryFrames_(uint32_t(std::ceil(sampleRate * kRetrySeconds)))
{
    SetStealMode(FadeAndHandOver);
    SetVoiceMode(Poly);
    // Both lists get room for every voice here, so that filling them later on the audio thread
    // does not allocate.
    sustained_.reserve(kVoiceCount);
    parked_.reserve(kVoiceCount);
}

VeskVoiceController::~VeskVoiceController()
{
    // Voices name each other as glide sources: break the rings so that they can go.
    for (uint32_t i = 0; i < voices_.size(); ++i)
        Voice(i).SetGlideSource(nullptr);
}

// The cast holds because VeskVoiceBuilder makes nothing but VeskVoice objects. The index is not
// checked, so it must come from one of the voice lists or a bounded loop.
VeskVoice& VeskVoiceController::Voice(uint32_t index) const
{
    return static_cast<VeskVoice&>(*voices_[index]);
}

// Unlike Voice, this accepts an index out of range and answers it with an empty pointer.
std::shared_ptr<VeskVoice> VeskVoiceController::GetVeskVoice(uint32_t index) const
{
    if (index >= voices_.size())
        return {};
    return std::static_pointer_cast<VeskVoice>(voices_[index]);
}

float VeskVoiceController::GlideSeconds() const
{
    // The glide time is in milliseconds: 250 gives 0.25 s. Without synth data the result is 0,
    // which the callers take as no glide.
    return synthData_ ? synthData_->global.glideTime * 0.001f : 0.0f;
}

uint32_t VeskVoiceController::Process(uint32_t frames) KV_REALTIME
{
    // The global sources were built for chunks of kMaxChunk, so a request for 100 frames goes on
    // as 32.
    return Instrument::VoiceManager::Process(std::min(frames, kMaxChunk));
}

void VeskVoiceController::ResetVoices() KV_REALTIME
{
    for (float* channel : mixChannels_)
        Util::VecMath::Zero(int(mixBlockLength_), channel);
    StopAllAndForgetKeys();
    // NoteOnAt hands these values to new notes, so left alone they would carry old pressure past
    // the reset.
    pressure_ = 0;
    channelPressure_ = 0;
    globalSources_->Reset();
    Instrument::VoiceManager::ResetVoices();
}

void VeskVoiceController::OnVoiceStolen(std::optional<uint32_t> index) KV_REALTIME
{
    if (!index)
        return;
    // The index may soon play another note. If it stayed in the list, lifting the pedal would act
    // on that note as if the pedal had held it.
    auto it = std::find(sustained_.begin(), sustained_.end(), *index);
    if (it != sustained_.end())
        sustained_.erase(it);
}

void VeskVoiceController::OnVoiceStarting(uint32_t index, const Instrument::NoteStart& note) KV_REALTIME
{
    VeskVoice& voice = Voice(index);
    const bool glide = GlideSeconds() > 0.0f;
    // By default the glide starts from the voice of the last successful note-on, even if that
    // voice has since been released.
    std::shared_ptr<VeskVoice> source = glide ? lastVoice_ : nullptr;
    voice.SetNote(note.note);
    voice.SetVelocity(note.velocity);
    voice.SetPitchBend(GetRememberedBend());
    // A note started under the pedal is held by it from the start. The capacity test keeps the
    // list from growing on the audio thread.
    if (sustainDown_ && sustained_.size() < sustained_.capacity())
        sustained_.push_back(index);
    // Outside Poly, a voice that is still active takes precedence over the last one started.
    if (voiceMode_ != Poly && glide)
        if (const std::optional<uint32_t> held = GetLastActiveVoice())
            source = GetVeskVoice(*held);
    // Set even when null, which clears the source left from the voice's previous note.
    voice.SetGlideSource(std::move(source));
}

void VeskVoiceController::OnHandoverBegin(uint32_t releasedIndex, uint32_t heldIndex) KV_REALTIME
{
    // The held note glides from the pitch of the one just released. With no glide time, the held
    // voice keeps whatever source it had.
    if (GlideSeconds() > 0.0f)
        Voice(heldIndex).SetGlideSource(GetVeskVoice(releasedIndex));
}

void VeskVoiceController::OnHandoverEnd(uint32_t releasedIndex, uint32_t heldIndex) KV_REALTIME
{
    VeskVoice& held = Voice(heldIndex);
    VeskVoice& released = Voice(releasedIndex);
    held.ContinuePlayback(&released);
    // Legato joins the two voices into one line: the held voice takes over the envelope state
    // before the fades are started, then fades in while the released one fades out.
    if (voiceMode_ == Legato) {
        held.CopyEnvelopeState(&released);
        held.StartFadeIn(0);
        released.StartFadeOut(0);
    }
    if (voiceMode_ != Poly)
        held.SetPressure(pressure_);
}

void VeskVoiceController::RegisterMIDIHandlers(Instrument::MIDIDispatcher& dispatcher)
{
    using Handler = Instrument::MIDIDispatcher::TwoDataBytesHandler;
    // Until this is set, failed notes are not retried. The handlers below capture this controller,
    // so it must live as long as the dispatcher can call them.
    dispatcher_ = &dispatcher;
    dispatcher.AddHandler(Instrument::MIDI_FILTER_NOTE_ON_RANGE {0, 127},
                          Handler([this](uint32_t note, uint32_t velocity, uint32_t offset) {
                              HandleMIDINoteOn(uint8_t(note), uint8_t(velocity), offset);
                          }));
    dispatcher.AddHandler(Instrument::MIDI_FILTER_NOTE_OFF_RANGE {0, 127},
                          Handler([this](uint32_t note, uint32_t, uint32_t) { HandleMIDINoteOff(uint8_t(note)); }));
    dispatcher.AddHandler(Instrument::MIDI_Filter_PitchWheel {},
                          Handler([this](uint32_t lsb, uint32_t msb, uint32_t) { HandleMIDIPitchWheel(lsb, msb); }));
    dispatcher.AddHandler(
        Instrument::MIDI_Filter_Aftertouch {},
        Handler([this](uint32_t note, uint32_t value, uint32_t) { SetPolyPressure(uint8_t(note), uint8_t(value)); }));
    dispatcher.AddHandler(
        Instrument::MIDI_Filter_Sustain {},
        Handler([this](uint32_t, uint32_t value, uint32_t offset) { SetSustainPedal(value, offset); }));
    // Channel pressure has a single data byte, so the value comes first here, whereas the pedal's
    // value comes second, after the controller number.
    dispatcher.AddHandler(Instrument::MIDI_Filter_ChannelPressure {},
                          Handler([this](uint32_t value, uint32_t, uint32_t) { SetChannelPressure(uint8_t(value)); }));
}

void VeskVoiceController::HandleMIDINoteOn(uint8_t note, uint8_t velocity, uint32_t offset) KV_REALTIME
{
    note &= 0x7F;
    bool live = false;
    // The absolute frame tells a returning retry from a new press of the same key: with the chunk
    // at 1864 and offset 28, it is 1892.
    const uint32_t frame = dispatcher_ ? dispatcher_->GetChunkStart() + offset : 0;
    if (dispatcher_ && TakeRetry(note, frame, live)) {
        // A retry only stands for a note that is still held, by its key or by the pedal; it
        // does not press the key again.
        if (live && (keysDown_.IsDown(note) || sustainDown_) && !NoteOnAt(note, velocity, offset))
            PostRetry(note, velocity, offset);
        // A cancelled retry ends here as well: its event is used up without a sound.
        return;
    }
    // Recorded before the attempt and whatever its outcome, because a retry later checks that the
    // key is still down.
    keysDown_.Press(note);
    if (!NoteOnAt(note, velocity, offset))
        PostRetry(note, velocity, offset);
}

void VeskVoiceController::HandleMIDINoteOff(uint8_t note) KV_REALTIME
{
    note &= 0x7F;
    // Under the pedal the voice sounds on and pending retries stay live. The key is still marked
    // as up below, which is what SetSustainPedal checks when the pedal lifts.
    if (!sustainDown_) {
        NoteOffAt(note, 0);
        CancelRetries(note);
    }
    keysDown_.Release(note);
}

void VeskVoiceController::PostRetry(uint8_t note, uint8_t velocity, uint32_t offset) KV_REALTIME
{
    if (!dispatcher_)
        return;
    auto slot = std::find_if(retries_.begin(), retries_.end(), [](const Retry& r) { return !r.used; });
    // More failed notes in flight than keys: the note is dropped, as a failed re-post is.
    if (slot == retries_.end())
        return;
    const uint32_t chunkStart = dispatcher_->GetChunkStart();
    // With the chunk at 1000, offset 10 and 882 retry frames, the note is due at 1892. If chunks
    // are 32 frames, the next starts at 1032 and the remaining offset is 860. The subtraction is
    // unsigned, so offset plus retry time must not be shorter than the chunk.
    const uint32_t due = chunkStart + offset + retryFrames_;
    // Timed events enter at their chunk with their offset and are carried from there, so the
    // event is placed at the next chunk's start with the remaining distance as its offset.
    const uint32_t next = chunkStart + dispatcher_->GetChunkFrames();
    *slot = Retry {due, note, true, true};
    // Status, note and velocity fill the upper three bytes: note 60 at velocity 100 becomes
    // 0x903C6400.
    dispatcher_->AddTimedEvent(kNoteOnStatus << 24 | uint32_t(note) << 16 | uint32_t(velocity) << 8, due - next, next);
}

// A match frees the slot even if the retry was cancelled; live tells the caller whether the note
// may still sound. Without a match, live is left untouched.
bool VeskVoiceController::TakeRetry(uint8_t note, uint32_t frame, bool& live) KV_REALTIME
{
    for (Retry& r : retries_) {
        if (r.used && r.note == note && r.dueFrame == frame) {
            live = r.live;
            r.used = false;
            return true;
        }
    }
    return false;
}

// Only clears live and keeps the slot in use, because the event is still on its way. If the slot
// were freed, TakeRetry would not recognise the event and it would count as a new key press.
void VeskVoiceController::CancelRetries(uint8_t note) KV_REALTIME
{
    for (Retry& r : retries_)
        if (r.used && r.note == note)
            r.live = false;
}

bool VeskVoiceController::NoteOnAt(uint8_t note, uint8_t velocity, uint32_t offset) KV_REALTIME
{
    // Read before the allocation, which changes the set of active voices.
    const std::optional<uint32_t> held = GetLastActiveVoice();
    // The shared LFOs restart only when no voice is active. Releasing voices still in the list
    // count as active, so their modulation does not jump when a new note begins.
    if (active_.empty()) {
        globalSources_->Reset();
        for (uint32_t n = 0; n < SynthData::kLFOCount; ++n)
            globalSources_->GetLFO(n)->NoteOn(offset);
    }
    const std::optional<uint32_t> index = AllocateVoice({note, velocity}, offset);
    // A failed start leaves lastVoice_ as it was, and the false result makes HandleMIDINoteOn post
    // a retry.
    if (!index)
        return false;
    VeskVoice& voice = Voice(*index);
    if (held) {
        voice.ContinuePlayback(&Voice(*held));
        if (voiceMode_ == Legato)
            voice.CopyEnvelopeState(&Voice(*held));
    }
    // A note starts with the pressure already on its channel, as it starts with the wheel's bend.
    voice.SetPressure(voiceMode_ != Poly ? pressure_ : channelPressure_);
    // Becomes the glide source that OnVoiceStarting picks for a following note.
    lastVoice_ = GetVeskVoice(*index);
    return true;
}

// Releases one voice per call, the first in the active list that plays the note and is not yet
// releasing. It returns straight after ReleaseVoice, so the loop does not go on over a list that
// call may have changed.
void VeskVoiceController::NoteOffAt(uint8_t note, uint32_t offset) KV_REALTIME
{
    for (uint32_t index : active_) {
        const VeskVoice& voice = Voice(index);
        if (voice.GetNote() == note && !voice.IsReleasing()) {
            ReleaseVoice(index, offset);
            return;
        }
    }
}

void VeskVoiceController::SetSustainPedal(uint32_t value, uint32_t offset) KV_REALTIME
{
    // The usual MIDI switch rule: 0 to 63 is up, 64 to 127 is down. Each pedal-down message
    // rebuilds the list from the voices that are not releasing.
    if (value >= 64) {
        sustainDown_ = true;
        sustained_.clear();
        for (uint32_t index : active_)
            if (!Voice(index).IsReleasing())
                sustained_.push_back(index);
        return;
    }
    sustainDown_ = false;
    for (uint32_t index : sustained_) {
        const uint8_t note = Voice(index).GetNote();
        // Counts further sustained voices on the same note that are not releasing. If note 60 was
        // struck twice and its key is still down, the first pass finds one other and releases a
        // voice; once that one reports releasing, the second pass finds none and one voice stays
        // for the key. With the key up, each pass releases one.
        const auto others = std::count_if(sustained_.begin(), sustained_.end(), [&](uint32_t other) {
            return other != index && Voice(other).GetNote() == note && !Voice(other).IsReleasing();
        });
        if (!keysDown_.IsDown(note) || others != 0)
            NoteOffAt(note, offset);
    }
    sustained_.clear();
}

void VeskVoiceController::SetPolyPressure(uint8_t note, uint8_t value) KV_REALTIME
{
    for (uint32_t index : active_)
        if (Voice(index).GetNote() == note)
            Voice(index).SetPressure(value);
    // Stored even if no voice plays the note. channelPressure_ is left alone, so pressure on one
    // key does not reach new notes in Poly mode.
    pressure_ = value;
}

void VeskVoiceController::SetChannelPressure(uint8_t value) KV_REALTIME
{
    // Overwrites the pressure that single notes may have received from SetPolyPressure.
    for (uint32_t index : active_)
        Voice(index).SetPressure(value);
    pressure_ = value;
    channelPressure_ = value;
}

uint32_t VeskVoiceController::RememberBend(float cents)
{
    // Cents and move number share one atomic word, so a reader cannot see one without the other,
    // and relaxed order is enough.
    bend_.store(PackBend(cents, ++uiMoves_), std::memory_order_relaxed);
    return uiMoves_;
}

// The active voices take the bend in any case; only the remembered value depends on the move
// number. If moves 5 and 6 were remembered and the command for 5 arrives, the voices follow it,
// but the stored bend stays that of 6.
void VeskVoiceController::ApplyPitchBend(float cents, std::optional<uint32_t> move) KV_REALTIME
{
    for (uint32_t index : active_)
        Voice(index).SetPitchBend(cents);
    uint64_t bend = bend_.load(std::memory_order_relaxed);
    do {
        if (move && *move != uint32_t(bend >> 32))
            return; // a newer move of the UI's wheel is remembered; its command follows
    } while (!bend_.compare_exchange_weak(bend, PackBend(cents, uint32_t(bend >> 32)), std::memory_order_relaxed));
}

void VeskVoiceController::SetPitchWheel(float value, std::optional<uint32_t> move) KV_REALTIME
{
    const float up = synthData_ ? synthData_->global.pitchBendUp : 2.0f;
    const float down = synthData_ ? synthData_->global.pitchBendDown : -2.0f;
    // The result is in cents, and the lower range is a negative number of semitones. With ranges
    // of 2 and -2, 8191 gives 200, and -8191 gives -1 x -2 x -100 = -200.
    ApplyPitchBend(value >= 0.0f ? value / 8191.0f * up * 100.0f : value / 8191.0f * down * -100.0f, move);
}

void VeskVoiceController::HandleMIDIPitchWheel(uint32_t lsb, uint32_t msb) KV_REALTIME
{
    // Joins the two 7-bit halves into 0 to 16383; msb 64 with lsb 0 gives 8192, the first value
    // that uses the upper range.
    const uint32_t w = (msb & 0x7F) << 7 | (lsb & 0x7F);
    const float up = synthData_ ? synthData_->global.pitchBendUp : 2.0f;
    const float down = synthData_ ? synthData_->global.pitchBendDown : -2.0f;
    const float range = w >= 8192 ? up * 100.0f : down * -100.0f;
    // The bracket runs from -1 to 1, so with ranges of 2 and -2, 0 gives -200 cents and 16383
    // gives 200. No move number is passed, so this bend is always remembered.
    ApplyPitchBend(range * (2.0f * float(w) / 16383.0f - 1.0f));
}

void VeskVoiceController::SetVoiceLimit(bool enabled, uint32_t count) KV_REALTIME
{
    // Must be set first, since SetPolyphony reads it. When the limit is off, the count is ignored
    // and all parked voices become free again.
    voiceLimitOn_ = enabled;
    SetPolyphony(count);
}

void VeskVoiceController::SetPolyphony(uint32_t count) KV_REALTIME
{
    if (!voiceLimitOn_) {
        free_.insert(free_.end(), parked_.begin(), parked_.end());
        parked_.clear();
        return;
    }
    stealPending_ = false;
    const uint32_t active = uint32_t(active_.size());
    const uint32_t free = uint32_t(free_.size());
    if (count >= active + free) {
        // Raises the number of usable voices to count as far as parked ones allow: with 4 active,
        // 2 free, 26 parked and a count of 10, 4 are freed. The branch condition keeps the
        // subtraction from wrapping.
        const uint32_t move = std::min(count - active - free, uint32_t(parked_.size()));
        free_.insert(free_.end(), parked_.begin(), parked_.begin() + move);
        parked_.erase(parked_.begin(), parked_.begin() + move);
    } else if (count <= active) {
        // Free voices are parked before any active one is cut, so sounding notes are lost only
        // when active voices alone exceed the count.
        parked_.insert(parked_.end(), free_.begin(), free_.end());
        free_.clear();
        while (active_.size() > count) {
            const uint32_t index = active_.front();
            Voice(index).Reset();
            active_.erase(active_.begin());
            parked_.push_back(index);
            // Takes the voice out of the sustained list, so that lifting the pedal does not act on
            // a parked voice.
            OnVoiceStolen(index);
        }
    } else {
        // Only free voices are parked here: with 4 active, 10 free and a count of 6, 2 stay free
        // and 8 are parked. The count is above active in this branch, so the difference is at
        // least 1.
        while (free_.size() > count - active) {
            parked_.push_back(free_.front());
            free_.erase(free_.begin());
        }
    }
}

void VeskVoiceController::ReactivateVoices() KV_REALTIME
{
    for (uint32_t index : active_) {
        VeskVoice& voice = Voice(index);
        // Notes already let go are skipped, so they are not struck again.
        if (voice.IsReleasing())
            continue;
        // Starting again, the note keeps the pressure it had.
        const uint8_t pressure = voice.GetPressure();
        voice.NoteOn(0);
        voice.SetPressure(pressure);
    }
}

void VeskVoiceController::StopAllAndForgetKeys() KV_REALTIME
{
    for (uint32_t index : active_)
        Voice(index).ScheduleRelease(0);
    // Cleared so that a later pedal lift does not take these keys as still held.
    keysDown_.ReleaseAll();
    // A retry in flight would start a note that was just silenced.
    for (Retry& r : retries_)
        r.live = false;
}

void VeskVoiceController::CollectVoices(std::vector<VeskVoice*>& out) const KV_REALTIME
{
    // Appends without clearing, and entries already in the list count towards its capacity. A list
    // with no reserved room receives nothing.
    for (uint32_t i = 0; i < voices_.size() && out.size() < out.capacity(); ++i)
        out.push_back(&Voice(i));
}

void VeskVoiceController::CollectFreeAndActiveVoices(std::vector<VeskVoice*>& out) const KV_REALTIME
{
    // Free voices go in first, so in a list that is too short it is active ones that are left out.
    for (uint32_t index : free_) {
        if (out.size() >= out.capacity())
            return;
        out.push_back(&Voice(index));
    }
    for (uint32_t index : active_) {
        if (out.size() >= out.capacity())
            return;
        out.push_back(&Voice(index));
    }
}

void VeskVoiceController::CollectVoices(std::vector<Instrument::Voice*>& out) KV_REALTIME
{
    for (uint32_t i = 0; i < voices_.size() && out.size() < out.capacity(); ++i)
        out.push_back(voices_[i].get());
}

void VeskVoiceController::CollectUsableVoices(std::vector<Instrument::Voice*>& out) KV_REALTIME
{
    for (const std::vector<uint32_t>* list : {&free_, &active_})
        for (uint32_t index : *list) {
            if (out.size() >= out.capacity())
                return;
            out.push_back(voices_[index].get());
        }
}

// Like the depth, phase and shape setters, this takes its value from the synth data and does
// nothing without it.
void VeskVoiceController::SetLFOAttack(uint32_t n)
{
    if (synthData_)
        ApplyLFOAttack(*globalSources_, *synthData_, n);
}

void VeskVoiceController::SetLFODepth(uint32_t n)
{
    if (synthData_)
        ApplyLFODepth(*globalSources_, *synthData_, n);
}

void VeskVoiceController::SetLFOPhase(uint32_t n)
{
    if (synthData_)
        ApplyLFOPhase(*globalSources_, *synthData_, n);
}

void VeskVoiceController::SetLFOShape(uint32_t n)
{
    if (synthData_)
        ApplyLFOShape(*globalSources_, *synthData_, n);
}

// The rate comes as an argument, as the wavetable does below, so neither setter needs the synth
// data.
void VeskVoiceController::SetLFORate(uint32_t n, float hz)
{
    ApplyLFORate(*globalSources_, n, hz);
}

void VeskVoiceController::SetLFOWavetable(uint32_t n, std::shared_ptr<Instrument::Wavetable> wavetable, bool flag)
{
    ApplyLFOWavetable(*globalSources_, n, std::move(wavetable), flag);
}

} // namespace DSP::Vesk
