#pragma once

#include "standalone/engine/EngineCommand.h"

#include "kvbase/util/CheckedValue.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace Velmar {

class Engine;

struct MuteBreakpoint {
    uint64_t position;
    bool muted;
    bool operator==(const MuteBreakpoint& other) const = default;
};

// One run of a block: the state in force from offset to the next run.
struct MuteRun {
    int32_t offset;
    bool muted;
};

using MuteRange = std::pair<uint64_t, uint64_t>;

// The envelope as the UI edits it. UI thread.
class EngineAutomationEnvelopeUI {
public:
    virtual ~EngineAutomationEnvelopeUI() = default;
    virtual void SetRange(uint64_t first, uint64_t last, bool muted) = 0;
    virtual bool ClearMutedRegions(uint64_t first, uint64_t last) = 0;
    virtual void RequestRecord(bool start, double quantum) = 0;
    virtual checked_value<uint64_t> NextBreakpoint(uint64_t position) const = 0;
    virtual bool GetStateAt(uint64_t position) const = 0;
    virtual void GetRanges(std::vector<MuteRange>& ranges, uint64_t first, uint64_t last, bool muted) const = 0;
    virtual void SetRanges(const std::vector<MuteRange>& ranges, bool muted) = 0;
};

// The envelope as the render plays it. Audio thread; real-time safe.
class EngineAutomationEnvelopeAudio {
public:
    virtual ~EngineAutomationEnvelopeAudio() = default;
    virtual bool IsInactive() const = 0;
    virtual void Seek(uint64_t position) = 0;
    // Appends to runs, which the caller reserved for the block.
    virtual void Render(uint32_t frames, std::vector<MuteRun>& runs) = 0;
};

// A track's mute envelope: the UI list, and the audio thread's copy that only
// a swap inside a command changes, so the audio thread never frees a list.
class EngineAutomationEnvelope : public EngineAutomationEnvelopeUI, public EngineAutomationEnvelopeAudio {
public:
    EngineAutomationEnvelope(Engine* engine, Atomic::CommandPipeLow* pipe, bool initiallyMuted = false);
    EngineAutomationEnvelope(const EngineAutomationEnvelope&) = delete;
    EngineAutomationEnvelope& operator=(const EngineAutomationEnvelope&) = delete;

    void SetRange(uint64_t first, uint64_t last, bool muted) override;
    bool ClearMutedRegions(uint64_t first, uint64_t last) override;
    void RequestRecord(bool start, double quantum) override;
    checked_value<uint64_t> NextBreakpoint(uint64_t position) const override;
    bool GetStateAt(uint64_t position) const override;
    void GetRanges(std::vector<MuteRange>& ranges, uint64_t first, uint64_t last, bool muted) const override;
    void SetRanges(const std::vector<MuteRange>& ranges, bool muted) override;

    bool IsInactive() const override { return audio_.empty() && !armed_; }
    void Seek(uint64_t position) override;
    void Render(uint32_t frames, std::vector<MuteRun>& runs) override;

    const std::vector<MuteBreakpoint>& GetBreakpoints() const { return ui_; }

    // Audio steps of the two commands. Audio thread; real-time safe.
    void SwapAudioList(std::vector<MuteBreakpoint>& list);
    checked_value<uint64_t> StartRecording(uint64_t playPosition, double quantum);
    checked_value<uint64_t> StopRecording(uint64_t playPosition);

    // Countdown to the recording start; audio thread.
    uint64_t GetCountdown() const { return countdown_; }
    bool IsArmed() const { return armed_; }

    // Fired by the UI step of each record command: start flag and the position. UI thread.
    boost::signals2::signal<void(bool, checked_value<uint64_t>)> recordReported;

private:
    void Send();

    Engine* engine_;
    Atomic::CommandPipeLow* pipe_;
    bool initial_;
    std::vector<MuteBreakpoint> ui_;
    std::vector<MuteBreakpoint> audio_;
    uint64_t countdown_ = 0;
    bool recording_ = false;
    bool recordedState_ = false;
    bool armed_ = false;
    checked_value<uint64_t> stopPosition_;
    // Index of the audio breakpoint at or before the cursor, -1 before the first.
    int64_t cursorBreakpoint_ = -1;
    uint64_t cursor_ = 0;
    bool cursorValid_ = false;
};

// Hands a copy of the UI list to the audio side; the old audio list comes back inside.
class SetTrackMuteEnvelopeCommand : public EngineCommand {
public:
    SetTrackMuteEnvelopeCommand(EngineAutomationEnvelope* envelope, std::vector<MuteBreakpoint> list)
        : envelope_(envelope), list_(std::move(list))
    {
    }
    bool ExecuteHigh() override;

private:
    EngineAutomationEnvelope* envelope_;
    std::vector<MuteBreakpoint> list_;
};

// Starts or stops a mute recording pass; the UI step reports the position.
class MuteAutomationRecordCommand : public EngineCommand {
public:
    static constexpr const char* kName = "MuteAutomationRecordCommand";
    MuteAutomationRecordCommand(EngineAutomationEnvelope* envelope, bool start, double quantum)
        : envelope_(envelope), start_(start), quantum_(quantum)
    {
    }
    bool ExecuteHigh() override;
    bool ExecuteLow() override;

    boost::signals2::signal<void(bool, checked_value<uint64_t>)> recorded;

private:
    EngineAutomationEnvelope* envelope_;
    bool start_;
    double quantum_;
    checked_value<uint64_t> result_;
};

} // namespace Velmar
