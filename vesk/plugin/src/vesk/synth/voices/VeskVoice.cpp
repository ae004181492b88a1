/*
 * Renders one voice chunk by chunk: the players' outputs are scaled by velocity and sent to the
 * effect buses, and the mix is then filtered, scaled by amplitude and pan, and faded. Render
 * drives the chain, while the velocity and send step is entered through the OnGeneratorsRendered
 * override. Generators, player pointers, send smoothers and pool inputs share one index, which
 * AddGenerator keeps in step. A note-on resets the voice, applies the LFO parameters again and
 * sets each player's glide before the modulation sources are triggered.
 */
#include "vesk/synth/voices/VeskVoice.h"

#include "vesk/filter/VeskFilter.h"
#include "vesk/instrument/LFOGen.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/modulation/LFOAppliers.h"
#include "vesk/synth/modulation/ModulationSources.h"
#include "vesk/synth/voices/PanTable.h"
#include "vesk/synth/voices/SamplerGen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>

namespace DSP::Vesk {

namespace {

// The canopy numbers its effects distortion, chorus, delay, reverb; the pool record keeps its
// send levels in the order delay, chorus, distortion, reverb.
constexpr std::array<uint32_t, VeskVoice::kEffectCount> kPoolSendOfEffect = {2, 1, 0, 3};

// One-pole smoothing step for a time constant: after that many seconds the gap to the target has
// shrunk to about 37 percent. For 0.05 s at 48000 Hz, which is 2400 frames, the result is about
// 0.000417 per frame.
float SmootherCoefficient(float sampleRate, double seconds)
{
    return float(1.0 - std::exp(-1.0 / (seconds * double(sampleRate))));
}

// Turns values within 1e-18 of zero into exact zero, so a glide towards zero ends long before the
// slow denormal range. A NaN fails both comparisons and passes through unchanged.
float FlushTiny(float v)
{
    return v > -1e-18f && v < 1e-18f ? 0.0f : v;
}

// The modulation graph writes a buffer for the chunks it is connected in.
bool IsWritten(const VeskVoice::BufferHandle& buffer)
{
    return Instrument::IsUsable(buffer);
}

} // namespace

// The chunk length is capped at kMaxChunk because the send ramp and the pan gain arrays have that
// fixed size.
VeskVoice::VeskVoice(uint32_t index, float sampleRate, uint32_t channelCount, uint32_t maxChunk, SynthData* synthData,
                     const PanTable* panTable, std::shared_ptr<Instrument::PatchableBuffer<double>> globalPhasor,
                     std::shared_ptr<Instrument::Wavetable> defaultWavetable)
    : Instrument::Voice(sampleRate, channelCount, std::min(maxChunk, kMaxChunk), kTransitionMs), index_(index),
      synthData_(synthData), sendCoefficient_(SmootherCoefficient(sampleRate, 0.05)),
      filter_(std::make_shared<DSP::Filter::VeskFilter>(sampleRate, channelCount)),
      sources_(std::make_shared<ModulationSources>(sampleRate, std::min(maxChunk, kMaxChunk),
                                                   std::move(defaultWavetable), std::move(globalPhasor))),
      panTable_(panTable)
{
    // Brings the filter in line with filterType_, since FilterStep calls SetType only when the
    // mode differs from that remembered value.
    filter_->SetType(filterType_);
    sendSmoothers_.reserve(8);
    players_.reserve(8);
    poolInputs_.reserve(8);
    // The base fades as many channels as the voice has; only the first carries the ramp.
    rampScratch_.assign(size_t(channelCount) * kMaxChunk, 0.0f);
    sendRampChannels_.push_back(sendRamp_.data());
    for (uint32_t c = 1; c < channelCount; ++c)
        sendRampChannels_.push_back(rampScratch_.data() + size_t(c) * kMaxChunk);
    leftGain_.coefficient = rightGain_.coefficient = SmootherCoefficient(sampleRate, 0.05);
}

VeskVoice::~VeskVoice() = default;

// Adds one entry to each of the parallel vectors, so that index i means the same pool in all of
// them. A generator refused by the check adds nothing anywhere, which keeps the indices aligned.
void VeskVoice::AddGenerator(std::shared_ptr<Instrument::Generator> generator)
{
    if (!generator || generator->GetChannelCount() != GetChannelCount())
        return;
    // The raw pointer is taken before the move below empties the handle. It is null for a
    // generator that is not a SamplerGen, so users of players_ check each entry.
    players_.push_back(dynamic_cast<SamplerGen*>(generator.get()));
    Instrument::Voice::AddGenerator(std::move(generator));
    SendSmoothers smoothers;
    for (Smoother& s : smoothers)
        s.coefficient = sendCoefficient_;
    sendSmoothers_.push_back(smoothers);
    poolInputs_.emplace_back();
}

void VeskVoice::Reset() KV_REALTIME
{
    Instrument::Voice::Reset();
    for (SendSmoothers& record : sendSmoothers_)
        for (Smoother& s : record) {
            // Ends any glide and marks the smoother to snap, so the next note starts at its own
            // send level instead of sliding from the last one's.
            s.current = s.target;
            s.snap = true;
        }
    filter_->Reset();
    sources_->Reset();
    pressure_ = 0;
    noteOnOffset_ = 0;
    framesSinceStop_ = 0;
    leftGain_.snap = rightGain_.snap = true;
}

void VeskVoice::NoteOn(uint32_t offset) KV_REALTIME
{
    // Has to come first: it resets the modulation sources and zeroes noteOnOffset_, and both are
    // set up for the new note further down.
    Reset();
    Instrument::Voice::NoteOn(offset);
    if (synthData_) {
        for (uint32_t n = 0; n < SynthData::kLFOCount; ++n) {
            // Phase, shape, attack and inversion are taken from the parameters again for every
            // note, after the reset and before Trigger. Depth and rate are not touched here.
            ApplyLFOPhase(*sources_, *synthData_, n);
            ApplyLFOShape(*sources_, *synthData_, n);
            ApplyLFOAttack(*sources_, *synthData_, n);
            ApplyLFOInvert(*sources_, *synthData_, n);
        }
    }
    const VeskVoice* source = glideSource_.get();
    for (uint32_t i = 0; i < players_.size(); ++i) {
        SamplerGen* player = players_[i];
        if (!player)
            continue;
        // Read before SetNote, so that a voice gliding from itself starts at the ratio it held
        // before taking the new note.
        const double before = player->GetCurrentRatio();
        player->SetNote(note_);
        if (!source) {
            player->ClearGlide();
        } else if (source == this) {
            player->SetGlideStart(before);
        } else if (const SamplerGen* from = source->GetPlayer(i)) {
            // Another voice is matched pool by pool, so each player glides from the ratio of its
            // counterpart.
            player->SetGlideStart(from->GetCurrentRatio());
        } else {
            // The source voice has no player for this pool, so there is no ratio to start from and
            // any earlier glide is dropped.
            player->ClearGlide();
        }
    }
    sources_->Trigger(offset);
    noteOnOffset_ = offset;
    pressure_ = 0;
    framesSinceStop_ = 0;
}

void VeskVoice::NoteOff(uint32_t offset) KV_REALTIME
{
    Instrument::Voice::NoteOff(offset);
    sources_->Release(offset);
}

// Needs synthData_ to be set; Render checks that before it gets here. With the switch off,
// velocity has no effect on the gain.
float VeskVoice::ComputeVelocityGain() const
{
    const SynthData::GlobalRecord& g = synthData_->global;
    if (!g.modSwitches[0])
        return 1.0f;
    const float amplitudeAmount = g.modAmounts[1];
    // Both amounts are percentages. With 100 and 50, v is 0.5 and velocity 64 gives 0.5 + 0.5 * 64
    // / 127, about 0.75. With 100 and -50 the scale is turned round: velocity 127 gives 0.5 and
    // velocity 0 gives 1.
    const float v = (g.modAmounts[0] / 100.0f) * (amplitudeAmount / 100.0f);
    const float gain = amplitudeAmount > 0.0f ? (1.0f - v) + v * float(velocity_) / 127.0f
                                              : (1.0f - std::fabs(v)) + std::fabs(v) * float(127 - velocity_) / 127.0f;
    // ScaleAndSend relies on this range when it leaves quiet pools unscaled.
    return std::clamp(gain, 0.0f, 1.0f);
}

void VeskVoice::UpdateVelocityGain() KV_REALTIME
{
    // The gain follows only the velocity, the switch and the two amounts: three divisions a
    // chunk are spared while none of them moves, which is nearly always.
    const SynthData::GlobalRecord& g = synthData_->global;
    // Comparing bits rather than floats lets a NaN amount equal itself, so it is not worked out
    // again every chunk. The last member is true here, so the default record never matches and the
    // first chunk computes the gain.
    const VelocityGainInputs inputs {std::bit_cast<uint32_t>(g.modAmounts[0]), std::bit_cast<uint32_t>(g.modAmounts[1]),
                                     velocity_, g.modSwitches[0], true};
    if (inputs == velocityGainInputs_)
        return;
    velocityGainInputs_ = inputs;
    velocityGain_ = ComputeVelocityGain();
}

uint32_t VeskVoice::Render(uint32_t frames) KV_REALTIME
{
    frames = std::min(frames, GetBlockLength());
    if (!synthData_)
        return 0;
    // A releasing voice whose stop has played out is cleared and gives silence without rendering
    // its generators again.
    if (IsFinished() && IsReleasing()) {
        Reset();
        ClearOutput();
        return 0;
    }
    // Silent frames are counted in whole chunks for IsFinished. A note that began 10 frames into
    // its chunk needs at least 10 of them, so one silent chunk of 32 is enough.
    if (GetTransition() == Silenced)
        framesSinceStop_ += frames;
    // Worked out before RenderBlock because ScaleAndSend uses the stored gain for this chunk.
    UpdateVelocityGain();
    // Milliseconds to seconds: 250 becomes 0.25. Zero or less is passed on as no glide time at
    // all, not as a glide of length 0.
    const float glide = synthData_->global.glideTime * 0.001f;
    const std::optional<float> glideTime = glide > 0.0f ? std::optional<float>(glide) : std::nullopt;
    for (SamplerGen* player : players_) {
        if (!player)
            continue;
        player->SetPitchBend(pitchBend_);
        player->SetGlideTime(glideTime);
    }
    const uint32_t rendered = RenderBlock(frames, false);
    FilterStep(frames);
    AmplitudeAndPanStep(frames);
    // The fade comes after the filter and the gains so that it also covers what the filter still
    // puts out.
    RenderTransition(frames, GetOutput(), true);
    ResetIfFinished();

    bool anyActive = false;
    // Each answer is kept as -1 (not asked yet), 0 or 1.
    // Asked only of a releasing voice, and once a block: a held note needs no envelope's answer.
    int envelopesIdle = -1;
    const auto idle = [&] {
        if (envelopesIdle < 0)
            envelopesIdle = sources_->AnyEnvelopeActive() ? 0 : 1;
        return envelopesIdle != 0;
    };
    // Whether any generator is releasing, asked again only once one has been stopped.
    int releasing = -1;
    const auto voiceReleasing = [&] {
        if (releasing < 0)
            releasing = IsReleasing() ? 1 : 0;
        return releasing != 0;
    };
    for (uint32_t i = 0; i < GetGeneratorCount(); ++i) {
        Instrument::Generator& g = *GetGenerator(i);
        if (g.IsActive() && voiceReleasing() && idle()) {
            // Ending takes two stages. Once the voice is releasing and its envelopes are idle, a
            // steady voice first starts a fade-out; only in a later pass, when that has finished,
            // is the generator set to idle. Stopping it at once would cut the sound off.
            if (!IsFinished() && GetTransition() == Steady) {
                StartFadeOut(0);
            } else if (IsFinished()) {
                g.SetState(Idle);
                releasing = -1;
            }
        }
        anyActive = anyActive || g.IsActive();
    }
    if (!anyActive) {
        // IsActive reports the voice's own state, so it has to be set here once the last generator
        // has gone idle.
        state_ = Idle;
        Reset();
    }
    return rendered;
}

bool VeskVoice::FillSendRamp(Smoother& s, uint32_t frames) KV_REALTIME
{
    // Arrived (and not a level the flush would take away): every frame holds the target.
    if (s.current == s.target && FlushTiny(s.target) == s.target)
        return true;
    for (uint32_t f = 0; f < frames; ++f) {
        const float next = FlushTiny((s.target - s.current) * s.coefficient + s.current);
        // A step too small to change the float would leave the glide stuck just short of its
        // target. Landing on the target exactly lets the test above report arrival in the next
        // chunk.
        s.current = next == s.current ? s.target : next;
        sendRamp_[f] = s.current;
    }
    return false;
}

void VeskVoice::OnGeneratorsRendered(uint32_t frames) KV_REALTIME
{
    // A silenced voice adds nothing to the buses, and its send smoothers stay where they are.
    if (GetTransition() != Silenced)
        ScaleAndSend(frames);
}

VESK_WIDE_LOOPS void VeskVoice::ScaleAndSend(uint32_t frames) KV_REALTIME
{
    EffectsCanopy* canopy = synthData_ ? synthData_->canopy.get() : nullptr;
    const uint32_t channels = GetChannelCount();
    const float velocityGain = velocityGain_;
    std::array<bool, kEffectCount> sending {};
    bool anySending = false;
    // Without a canopy the loop does not run and nothing is marked as sending, so the generators
    // get only the velocity gain and the canopy pointer is not used below.
    for (uint32_t j = 0; canopy && j < kEffectCount; ++j) {
        sending[j] = canopy->IsSendEnabled(j);
        anySending = anySending || sending[j];
    }
    for (uint32_t i = 0; i < GetGeneratorCount(); ++i) {
        Instrument::Generator& g = *GetGenerator(i);
        // A pool that plays nothing: its +0 stays +0 under a gain in [0, 1].
        if (!IsOutputQuiet(i) || !(velocityGain >= 0.0f))
            for (uint32_t c = 0; c < g.GetChannelCount(); ++c) {
                // Scaled in place, so the sends below already carry the velocity gain and must not
                // apply it again.
                float* __restrict samples = g.GetOutputChannel(c);
                for (uint32_t f = 0; f < frames; ++f)
                    samples[f] *= velocityGain;
            }
        // Generators past the last pool have no send levels in the parameters; they get the
        // velocity gain only.
        if (!anySending || i >= SynthData::kPoolCount)
            continue;
        const SynthData::PoolRecord& pool = synthData_->pools[i];
        for (uint32_t j = 0; j < kEffectCount; ++j) {
            if (!sending[j])
                continue;
            // The stored levels need the reordering: effect 0 reads slot 2 and effect 2 reads slot
            // 0. The modulation inputs are already in the canopy's order and are indexed by effect
            // directly.
            float level = pool.sendFactors[kPoolSendOfEffect[j]];
            // The chunk's last modulated value: a short chunk leaves the rest of the buffer unwritten.
            if (const BufferHandle& input = poolInputs_[i].sends[j]; IsWritten(input) && !input->values.empty())
                level = input->values[std::min<size_t>(std::max<uint32_t>(frames, 1), input->values.size()) - 1];
            Smoother& s = sendSmoothers_[i][j];
            // Stored and modulated levels are both cut to a quarter: 0.8 becomes a target of 0.2.
            s.target = level * 0.25f;
            if (s.snap)
                s.current = s.target;
            s.snap = false;
            // A quiet pool adds +0 times a finite level: the bus, cleared to +0 and only ever
            // summed into, keeps every bit. Its smoother still moves on.
            const bool adds = !IsOutputQuiet(i) || !std::isfinite(s.target) || !std::isfinite(s.current);
            const bool arrived = FillSendRamp(s, frames);
            if (!adds)
                continue;
            // One constant factor will do only when the level has arrived and no fade is running;
            // otherwise each frame needs its own value from the ramp.
            const bool steady = arrived && GetTransition() == Steady;
            if (!steady) {
                // FillSendRamp leaves the ramp untouched on arrival, so it still holds older
                // values and must be filled before the fade is applied to it.
                if (arrived)
                    std::fill_n(sendRamp_.begin(), frames, s.target);
                // The fade goes into the ramp, not into the pool's samples: those still go into
                // the mix, which Render fades later, and they would otherwise be faded twice.
                RenderTransition(frames, sendRampChannels_.data(), false);
            }
            const float held = s.target;
            for (uint32_t k = 0; k < channels; ++k) {
                float* __restrict bus = canopy->GetSendBuffer(j, k);
                if (!bus)
                    continue;
                const float* __restrict source = g.GetOutputChannel(k % g.GetChannelCount());
                if (steady)
                    for (uint32_t f = 0; f < frames; ++f)
                        bus[f] += source[f] * held;
                else
                    for (uint32_t f = 0; f < frames; ++f)
                        bus[f] += source[f] * sendRamp_[f];
            }
        }
    }
}

void VeskVoice::FilterStep(uint32_t frames) KV_REALTIME
{
    const SynthData::GlobalRecord& g = synthData_->global;
    // While the filter is off, its remembered settings are not updated, so changes made in the
    // meantime are noticed by the comparisons below on the first chunk after it is switched on.
    if (!g.filterEnabled)
        return;
    if (g.cutoff.value != filterCutoff_) {
        filterCutoff_ = g.cutoff.value;
        filter_->SetCutoff(filterCutoff_);
    }
    if (g.resonance.value != filterResonance_) {
        filterResonance_ = g.resonance.value;
        filter_->SetResonance(filterResonance_);
    }
    if (g.filterMode != filterType_) {
        filterType_ = g.filterMode;
        filter_->SetType(filterType_);
    }
    const float k = g.keyTracking;
    // Note 60 is neutral. At 100 percent tracking the cutoff follows the keys, so note 72 doubles
    // it; at 50 percent the same note gives a factor of about 1.41. The common neutral cases skip
    // the exp2.
    const float factor = k == 0.0f || note_ == 60 ? 1.0f : std::exp2((k / 100.0f) * (float(note_) - 60.0f) / 12.0f);
    filter_->SetCutoffScale(factor);
    filter_->Process(frames, GetOutput());
}

VESK_WIDE_LOOPS void VeskVoice::AmplitudeAndPanStep(uint32_t frames) KV_REALTIME
{
    float* const* out = GetOutput();
    const uint32_t channels = GetChannelCount();
    // A connected buffer replaces the master gain rather than multiplying it, and is used only if
    // it has a value for every frame of the chunk.
    const bool amplitude = IsWritten(amplitudeInput_) && amplitudeInput_->values.size() >= frames;
    const float masterGain = masterGain_.load(std::memory_order_relaxed);
    const float* __restrict amplitudes = amplitude ? amplitudeInput_->values.data() : nullptr;
    // Each channel's amplitude and its pan gain in one pass, the amplitude applied first.
    const auto scale = [frames, amplitudes, masterGain](float* __restrict y, const float* __restrict gains,
                                                        float held) {
        // Null gains mean that the channel's pan has settled, and the single held value stands in
        // for the array.
        if (amplitudes && gains)
            for (uint32_t f = 0; f < frames; ++f)
                y[f] = (y[f] * amplitudes[f]) * gains[f];
        else if (amplitudes)
            for (uint32_t f = 0; f < frames; ++f)
                y[f] = (y[f] * amplitudes[f]) * held;
        else if (gains)
            for (uint32_t f = 0; f < frames; ++f)
                y[f] = (y[f] * masterGain) * gains[f];
        else
            for (uint32_t f = 0; f < frames; ++f)
                y[f] = (y[f] * masterGain) * held;
    };
    // Pan applies only to two channels with a table; any other layout gets the amplitude alone.
    if (channels != 2 || !panTable_ || frames == 0) {
        for (uint32_t c = 0; c < channels; ++c) {
            float* __restrict y = out[c];
            if (amplitudes)
                for (uint32_t f = 0; f < frames; ++f)
                    y[f] *= amplitudes[f];
            else
                for (uint32_t f = 0; f < frames; ++f)
                    y[f] *= masterGain;
        }
        return;
    }
    // The table takes a block's pan from its first frame.
    const bool pan = IsWritten(panInput_) && panInput_->values.size() >= frames;
    // Both sources are in percent, so 50 reaches the table as 0.5. A connected buffer replaces the
    // master pan.
    const float first = pan ? panInput_->values[0] * 0.01f : masterPan_.load(std::memory_order_relaxed) / 100.0f;
    // The table never changes: the gains are looked up again only for another pan.
    if (!(panMemo_.pan == first)) {
        panMemo_.pan = first;
        panTable_->Lookup(1, &first, &panMemo_.left, &panMemo_.right);
    }
    const float left = panMemo_.left, right = panMemo_.right;
    // Each gain glides to its target one frame at a time, unless it has arrived: a step
    // that changes nothing changes nothing at any later frame either.
    const auto smooth = [frames](Smoother& s, float target, float* __restrict gains) {
        // The first chunk after a reset takes the target at once, so a new note does not sweep in
        // from the last note's pan.
        if (s.snap) {
            s.current = target;
            s.snap = false;
        }
        // False tells the caller that the gains array was not filled and the current value holds
        // for the whole chunk. Unlike in FillSendRamp, the value stays where rounding stopped it.
        if (FlushTiny((target - s.current) * s.coefficient + s.current) == s.current)
            return false;
        for (uint32_t f = 0; f < frames; ++f) {
            s.current = FlushTiny((target - s.current) * s.coefficient + s.current);
            gains[f] = s.current;
        }
        return true;
    };
    const bool leftMoves = smooth(leftGain_, left, leftGains_.data());
    const bool rightMoves = smooth(rightGain_, right, rightGains_.data());
    scale(out[0], leftMoves ? leftGains_.data() : nullptr, leftGain_.current);
    scale(out[1], rightMoves ? rightGains_.data() : nullptr, rightGain_.current);
}

// Hands over the latched stage times as well as the position and the gate, so each envelope
// carries on from the same point with the same times as the other voice's.
void VeskVoice::CopyEnvelopeState(const VeskVoice* other) KV_REALTIME
{
    if (!other)
        return;
    for (uint32_t n = 0; n < SynthData::kEnvelopeCount; ++n) {
        const Envelope::VeskEnvelope& from = *other->sources_->GetEnvelope(n);
        Envelope::VeskEnvelope& to = *sources_->GetEnvelope(n);
        const auto attack = from.GetLatchedAttack(), decay = from.GetLatchedDecay(), release = from.GetLatchedRelease();
        to.TakeOverLatched(attack.samples, attack.latched, decay.samples, decay.latched, release.samples,
                           release.latched);
        to.TakeOverPosition(from.GetEngine().GetNotePosition(), from.GetGate());
    }
}

void VeskVoice::ContinuePlayback(const VeskVoice* other) KV_REALTIME
{
    if (!other)
        return;
    // Players are paired by pool; a pool that lacks a player in either voice is left as it is.
    const size_t count = std::min(players_.size(), other->players_.size());
    for (size_t i = 0; i < count; ++i)
        if (players_[i] && other->players_[i])
            players_[i]->ContinueFrom(*other->players_[i]);
}

VeskVoice::BufferHandle VeskVoice::GetModulationEndpoint(uint32_t kind, uint32_t index) const
{
    // For kinds 11 to 18 the index is the pool, and 15 to 18 pick its sends: kind 17 gives
    // sends[2], the delay. Kinds 19 and 20 belong to the whole voice and ignore the index.
    if (kind >= 11 && kind <= 18) {
        if (index >= poolInputs_.size())
            return {};
        const PoolInputs& inputs = poolInputs_[index];
        switch (kind) {
        case 11:
            return inputs.gain;
        case 12:
            return inputs.pan;
        case 13:
            return inputs.coarseTune;
        case 14:
            return inputs.fineTune;
        default:
            return inputs.sends[kind - 15];
        }
    }
    if (kind == 19)
        return amplitudeInput_;
    if (kind == 20)
        return panInput_;
    // The LFO, envelope and filter inputs belong to the modulation graph's modules.
    return {};
}

// Keeps the handle for the pool and returns the player that should receive it too. Null means
// either a pool out of range, where nothing is stored, or a generator that is no sample player,
// where the handle is stored all the same.
SamplerGen* VeskVoice::StorePoolInput(uint32_t pool, BufferHandle PoolInputs::*slot, const BufferHandle& buffer)
{
    if (pool >= poolInputs_.size())
        return nullptr;
    poolInputs_[pool].*slot = buffer;
    return players_[pool];
}

void VeskVoice::SetPoolCoarseTuneInput(uint32_t pool, BufferHandle buffer)
{
    // The voice stores its own copy first, for GetModulationEndpoint, so the handle can then be
    // moved into the player.
    if (SamplerGen* player = StorePoolInput(pool, &PoolInputs::coarseTune, buffer))
        player->SetCoarseTuneInput(std::move(buffer));
}

void VeskVoice::SetPoolFineTuneInput(uint32_t pool, BufferHandle buffer)
{
    if (SamplerGen* player = StorePoolInput(pool, &PoolInputs::fineTune, buffer))
        player->SetFineTuneInput(std::move(buffer));
}

void VeskVoice::SetPoolGainInput(uint32_t pool, BufferHandle buffer)
{
    if (SamplerGen* player = StorePoolInput(pool, &PoolInputs::gain, buffer))
        player->SetGainInput(std::move(buffer));
}

void VeskVoice::SetPoolPanInput(uint32_t pool, BufferHandle buffer)
{
    if (SamplerGen* player = StorePoolInput(pool, &PoolInputs::pan, buffer))
        player->SetPanInput(std::move(buffer));
}

void VeskVoice::SetPoolSendInput(uint32_t pool, uint32_t effect, BufferHandle buffer)
{
    // Send inputs stay with the voice, since ScaleAndSend applies them; no player is told.
    if (pool < poolInputs_.size() && effect < kEffectCount)
        poolInputs_[pool].sends[effect] = std::move(buffer);
}

uint64_t VeskVoice::GetPoolTimePosition(uint32_t pool) const
{
    const SamplerGen* player = GetPlayer(pool);
    return player ? uint64_t(player->GetStretchTimePosition()) : 0;
}

int64_t VeskVoice::GetPoolPlayPosition(uint32_t pool) const
{
    const SamplerGen* player = GetPlayer(pool);
    return player ? player->GetPlayPosition() : -1;
}

bool VeskVoice::TakePoolStretchStart(uint32_t pool)
{
    SamplerGen* player = GetPlayer(pool);
    return player && player->TakeStretchStart();
}

void VeskVoice::SetLFOAttack(uint32_t n)
{
    // The parameters are read from synthData_, so without it the call does nothing.
    if (synthData_)
        ApplyLFOAttack(*sources_, *synthData_, n);
}

void VeskVoice::SetLFODepth(uint32_t n)
{
    if (synthData_)
        ApplyLFODepth(*sources_, *synthData_, n);
}

void VeskVoice::SetLFOPhase(uint32_t n)
{
    if (synthData_)
        ApplyLFOPhase(*sources_, *synthData_, n);
}

void VeskVoice::SetLFOShape(uint32_t n)
{
    if (synthData_)
        ApplyLFOShape(*sources_, *synthData_, n);
}

void VeskVoice::SetLFOInvert(uint32_t n)
{
    if (synthData_)
        ApplyLFOInvert(*sources_, *synthData_, n);
}

void VeskVoice::SetLFORate(uint32_t n, float hz)
{
    // Rate and wavetable arrive as arguments, so these two calls work without synthData_.
    ApplyLFORate(*sources_, n, hz);
}

void VeskVoice::SetLFOWavetable(uint32_t n, std::shared_ptr<Instrument::Wavetable> wavetable, bool flag)
{
    ApplyLFOWavetable(*sources_, n, std::move(wavetable), flag);
}

void VeskVoice::ClearLFORunCounts()
{
    // Covers every LFO of the voice, whether or not it is in use; AdvanceLFOUpdateCounts goes
    // through the same set.
    for (uint32_t n = 0; n < SynthData::kLFOCount; ++n)
        sources_->GetLFO(n)->ClockReset();
}

void VeskVoice::AdvanceLFOUpdateCounts()
{
    for (uint32_t n = 0; n < SynthData::kLFOCount; ++n)
        sources_->GetLFO(n)->ClockTick();
}

} // namespace DSP::Vesk
