#pragma once

#include "vesk/synth/voices/ResamplingAudioGen.h"

#include "dsp/blocks/DataTail.h"

#include <limits>
#include <memory>
#include <vector>

namespace DSP::Vesk {

class Sample;
struct TarshPlusData;

// A voice's player of one pool's sample: start offset and delay, playback direction,
// key range, the note's pitch with tuning, bend and glide, and the "Vennic RT" path
// through a time-stretch instance. The sample does the reading itself (loops and
// cross-fades) from the settings the player hands it before each read.
//
// Built off the audio thread (allocates); everything else runs on the audio thread
// and is real-time safe.
class SamplerGen : public ResamplingAudioGen {
public:
    SamplerGen(float sampleRate, uint32_t channels, uint32_t maxChunk, SynthData::PoolRecord* pool,
               const PanTable* panTable, KvTarsh::Resampler* resampler);
    ~SamplerGen() override;

    void NoteOn(uint32_t offset) KV_REALTIME override;
    void NoteOff(uint32_t offset) KV_REALTIME override;
    uint32_t Render(uint32_t frames) KV_REALTIME override;
    int64_t GetPlayPosition() const KV_REALTIME override;
    uint64_t GetStretchTimePosition() const KV_REALTIME override;
    bool TakeStretchStart() KV_REALTIME override;
    void ClearState() KV_REALTIME override;
    void SetNote(uint8_t note) KV_REALTIME override;
    void SetGlideTime(std::optional<float> seconds) KV_REALTIME override;
    uint32_t ReadSource(uint32_t count) KV_REALTIME override;
    void Prefill() KV_REALTIME override;
    // Takes over the other's reading (a legato hand-over) unless the pool retriggers.
    void ContinueFrom(const AudioGen& other) KV_REALTIME override;
    void AdvanceGlide(uint32_t frames) KV_REALTIME override;

    // Audio thread (the instance manager's step); moves references only.
    // A note sounding through the instance it loses keeps the instance's last few
    // milliseconds, to cross-fade into what it plays next.
    void SetTimeStretchInstance(std::shared_ptr<TarshPlusData> instance) KV_REALTIME;
    const std::shared_ptr<TarshPlusData>& GetTimeStretchInstance() const { return instance_; }

    // The modulation graph's "CoarseTune" and "FineTune" of this pool for this voice.
    void SetCoarseTuneInput(Signal input) { coarseInput_ = std::move(input); }
    void SetFineTuneInput(Signal input) { fineInput_ = std::move(input); }

    uint64_t GetReadPosition() const { return readPosition_; }
    uint64_t GetRemainingStartDelay() const { return remainingDelay_; }
    bool IsBackwards() const { return backwards_; }
    uint8_t GetNote() const { return note_; }

    // The pool's ratio for the player's note: tuning, bend and the sample's rate.
    double ComputeTargetRatio() const KV_REALTIME;

private:
    // An exponential of an exponent, computed again only when the exponent is another:
    // a held note asks for the same two every chunk. Its first use (NaN) always computes.
    struct ExpMemo {
        float exponent = std::numeric_limits<float>::quiet_NaN();
        float value = 0.0f;
    };

    Sample* ValidSample() const KV_REALTIME;
    bool IsOutsideKeyRange() const KV_REALTIME;
    bool IsTimeStretched() const { return pool_->pitchMode == 1 && instance_; }
    // The instance can play this sample: same channels, block and rate as its prepared pitcher.
    bool CanStretch(const Sample& sample) const KV_REALTIME;
    uint32_t RenderStretched(uint32_t frames, double ratio) KV_REALTIME;
    // Raises the pitcher's m frames to the output and returns the frames that go out.
    uint32_t RaiseReducedRate(uint32_t frames, uint32_t m) KV_REALTIME;
    float InputValue(const Signal& input, float otherwise) const KV_REALTIME;
    void ClearCarry() KV_REALTIME;

    // A sounding note that changes between resampling and the stretch (its pitch mode, or
    // its instance replaced) plays on from where it is heard: the old rendering's next
    // few milliseconds are kept and cross-faded into the new one.
    // Returns false while the note waits for its turn to join the stretch (it plays on
    // resampled meanwhile); frames is the chunk's length.
    bool FollowModeChange(const Sample& sample, bool stretchMode, uint32_t frames) KV_REALTIME;
    // The sample frame the resampled output is at (the window's read point).
    double WalkedPosition() const KV_REALTIME;
    // The sample frame the stretched output is at: the stretch keeps the sample's timing.
    double HeardPosition(const Sample& sample) const KV_REALTIME;
    // Moves the reading to position with its window refilled, the frames before it as history.
    void SeekReader(double position, bool backwards) KV_REALTIME;
    // Renders the fade's length through the stretch (or resampling) at ratio into the tail.
    void CaptureTail(bool stretched, double ratio) KV_REALTIME;
    // Starts the instance's pitcher afresh so that its output opens at position, all at once.
    bool JoinStretch(const Sample& sample, double position, bool backwards) KV_REALTIME;
    // The same join in stages kJoinStageFrames apart (the note plays on resampled meanwhile):
    // the pitcher's state copied; the frames it is primed with read from where the note will
    // be at the hand-over; their analysis in parts; the priming run's first blocks, its rest
    // and the restart; then the hand-over. A chunk of several stages' frames holds as many.
    // True once the note is through (joined, or left resampled when the join failed). A
    // hand-over that does not find the note where it was foreseen (its pitch moved, its
    // reading turned, the chunks came in other lengths) joins at once from where the note is.
    bool StageJoin(const Sample& sample, uint32_t frames) KV_REALTIME;
    // The parts of a join: the frames behind position read into the queue; the pitcher's
    // priming run on them (fed: the queue's first frames, already given to the pitcher);
    // its restart at the note's ratio (ratio); the note handed to the stretch opening at position.
    void ReadPriming(const Sample& sample, double position, bool backwards) KV_REALTIME;
    void RunPriming(uint32_t fed) KV_REALTIME;
    void RestartPrimed(double ratio) KV_REALTIME;
    void HandOver(const Sample& sample, double position, bool backwards) KV_REALTIME;
    // A staged join's piece of the priming: a part of the frames fed, a stretcher block of
    // the priming run ahead, the rest of that run, or the restart.
    void PrimePiece(uint32_t piece) KV_REALTIME;
    // The priming run's length.
    uint32_t PrimingBlock() const KV_REALTIME;
    // The player's reading (window and places) kept aside and brought back.
    struct ReaderMark {
        uint64_t readPosition = 0;
        uint64_t lastReadStart = 0;
        double windowPosition = 0.0;
        bool backwards = false;
        bool lastReadBackwards = false;
    };
    void KeepReader(DataTail& window, ReaderMark& mark) const KV_REALTIME;
    void RestoreReader(const DataTail& window, const ReaderMark& mark) KV_REALTIME;
    void MixTail(uint32_t frames) KV_REALTIME;
    // A new note (or a reset) has nothing of the last one to follow.
    void ForgetModeChange() KV_REALTIME;
    double StretchSourceFactor(const Sample& sample) const KV_REALTIME;
    // Sample frames the stretched output lags by after the pitcher.
    double StretchDelay(const Sample& sample) const KV_REALTIME;

    std::shared_ptr<TarshPlusData> instance_;
    uint64_t readPosition_ = 0;
    uint64_t lastReadStart_ = 0;
    uint64_t remainingDelay_ = 0;
    bool lastReadBackwards_ = false;
    bool backwards_ = false;
    uint8_t note_ = 60;
    float glideTime_ = 0.0f;
    bool glideTimePresent_ = true;
    Signal coarseInput_, fineInput_;
    uint32_t chunkFrames_;

    // The note has sounded since its note-on, its last sounding chunk through the stretch.
    bool sounding_ = false;
    bool lastStretched_ = false;
    // Where the stretch's output started in the sample, its direction, and the sample
    // frames heard through it since.
    double stretchOrigin_ = 0.0;
    bool stretchBackwards_ = false;
    double stretchHeard_ = 0.0;
    // The reading jumps to the heard place at the next render (the stretch was left).
    bool seekPending_ = false;
    // Into the stretch, the note's join waits joinWait_ more frames (joinWaiting_ while it
    // does): its instance's turn times the spacing, a staged join's length, so that one
    // note's stages end before the next note's begin.
    bool joinWaiting_ = false;
    uint32_t joinWait_ = 0;
    uint32_t joinSpacing_;
    double seekPosition_ = 0.0;
    // The old rendering's tail: channels x fade length, mixed out over the next chunks.
    uint32_t fadeHold_;
    uint32_t fadeLength_;
    std::vector<float> tail_;
    uint32_t tailAt_ = 0;
    uint32_t tailLeft_ = 0;
    // The staged join: its stage, the frames since its first stage began (at a chunk's start),
    // the clock its hand-over is due at, and what it foresaw: the resampling ratio, where the
    // resampled note is then and the place the stretch opens at. No stage is more than some
    // half of a 32-frame block's real-time budget (the whole join was some three times it):
    // the heaviest are the parts of the analysis and the priming run's first block, where
    // the vocoder makes its first frames.
    enum class JoinStage : uint8_t { kNone, kCopied, kRead };
    static constexpr uint32_t kJoinStageFrames = 32;
    // Copy, read, the pieces (the parts fed, the priming run's first blocks one a stage, its
    // rest, the restart), hand-over (at the last stage's clock).
    static constexpr uint32_t kJoinFeeds = 4;
    static constexpr uint32_t kJoinHops = 2;
    static constexpr uint32_t kJoinPieces = kJoinFeeds + kJoinHops + 2;
    static constexpr uint32_t kJoinStages = 2 + kJoinPieces;
    uint32_t joinFed_ = 0;
    uint32_t joinPieces_ = 0;
    JoinStage joinStage_ = JoinStage::kNone;
    uint32_t joinClock_ = 0;
    uint32_t joinDue_ = 0;
    double joinRatio_ = 0.0;
    double joinWalked_ = 0.0;
    double joinOrigin_ = 0.0;
    bool joinBackwards_ = false;
    // The resampled reading while the priming frames are read, and the reading the primed
    // stretch goes on feeding from.
    DataTail keptWindow_;
    ReaderMark keptMark_;
    DataTail primedWindow_;
    ReaderMark primedMark_;
    mutable ExpMemo noteExp_;
    mutable ExpMemo rootExp2_;
};

} // namespace DSP::Vesk
