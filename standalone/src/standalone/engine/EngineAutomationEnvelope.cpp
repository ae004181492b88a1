/*
 * Keeps a track's mute automation as breakpoints sorted by position, each in force until the next,
 * with initial_ in force before the first. UI calls edit ui_ and post a whole copy through Send;
 * the command swaps that copy into audio_, which the audio side reads. Seek places the audio
 * cursor and must come before Render, which turns the next block into runs of one state. Recording
 * takes the same pipe: StartRecording arms a countdown, Render lays the mute over the block once
 * it runs out, and StopRecording yields the end position that recordReported carries back to the
 * UI.
 */
#include "standalone/engine/EngineAutomationEnvelope.h"

#include "standalone/engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace Velmar {

namespace {

// First breakpoint at or after position.
std::vector<MuteBreakpoint>::const_iterator FirstAtOrAfter(const std::vector<MuteBreakpoint>& list, uint64_t position)
{
    return std::lower_bound(list.begin(), list.end(), position,
                            [](const MuteBreakpoint& b, uint64_t p) { return b.position < p; });
}

} // namespace

EngineAutomationEnvelope::EngineAutomationEnvelope(Engine* engine, Atomic::CommandPipeLow* pipe, bool initiallyMuted)
    : engine_(engine), pipe_(pipe), initial_(initiallyMuted)
{
}

// The command gets its own copy of ui_ here, on the UI thread, so the audio step only has to swap.
// Without a pipe the edit stays in ui_.
void EngineAutomationEnvelope::Send()
{
    if (pipe_)
        pipe_->PostToHigh(new SetTrackMuteEnvelopeCommand(this, ui_));
}

void EngineAutomationEnvelope::SetRange(uint64_t a, uint64_t b, bool muted)
{
    if (b < a)
        return;
    auto it = ui_.begin() + (FirstAtOrAfter(ui_, a) - ui_.cbegin());
    // Read before anything is erased: the state just ahead of a decides whether a breakpoint is
    // needed there. Muting from 15 when {10, muted} is in force adds none at 15.
    const bool before = it == ui_.begin() ? initial_ : std::prev(it)->muted;
    if (it != ui_.end() && it->position == a)
        it = ui_.erase(it);
    if (muted != before)
        it = std::next(ui_.insert(it, {a, muted}));
    // b + 1 past the last frame cannot be represented: nothing follows then.
    const bool endless = b == UINT64_MAX;
    while (it != ui_.end() && (endless || it->position <= b + 1))
        it = ui_.erase(it);
    if (!endless && (it == ui_.end() || it->muted == muted))
        ui_.insert(it, {b + 1, !muted});
    Send();
}

// Removes muted regions that begin at a breakpoint and touch a to b, as a whole, even the parts
// outside: with {10, muted} and {20, unmuted}, clearing 15 to 15 erases both. Returns false, and
// posts nothing, when there was none.
bool EngineAutomationEnvelope::ClearMutedRegions(uint64_t a, uint64_t b)
{
    // A reversed range stands for the whole timeline.
    if (b < a) {
        a = 0;
        b = UINT64_MAX;
    }
    // Start at the breakpoint in force at a, or the first one.
    auto it = ui_.begin() + (FirstAtOrAfter(ui_, a) - ui_.cbegin());
    if (it != ui_.begin() && (it == ui_.end() || it->position > a))
        --it;
    bool removed = false;
    while (it != ui_.end() && it->position <= b) {
        if (!it->muted) {
            ++it;
            continue;
        }
        // The breakpoint after a muted one ends its region, so the two go together.
        it = ui_.erase(it);
        if (it != ui_.end())
            it = ui_.erase(it);
        removed = true;
    }
    if (!removed)
        return false;
    // Drop breakpoints that repeat the state before them.
    bool previous = initial_;
    for (auto k = ui_.begin(); k != ui_.end();) {
        if (k->muted == previous) {
            k = ui_.erase(k);
        } else {
            previous = k->muted;
            ++k;
        }
    }
    Send();
    return true;
}

void EngineAutomationEnvelope::RequestRecord(bool start, double quantum)
{
    if (!pipe_)
        return;
    auto* command = new MuteAutomationRecordCommand(this, start, quantum);
    // Connected before the post, because afterwards the command may already be running. The
    // handler captures this, so the envelope must outlive the command.
    command->recorded.connect([this](bool s, checked_value<uint64_t> p) { recordReported(s, p); });
    pipe_->PostToHigh(command);
}

checked_value<uint64_t> EngineAutomationEnvelope::NextBreakpoint(uint64_t position) const
{
    auto it = FirstAtOrAfter(ui_, position);
    if (it == ui_.end())
        return {};
    return it->position;
}

bool EngineAutomationEnvelope::GetStateAt(uint64_t position) const
{
    // upper_bound makes a breakpoint exactly at position count as already in force.
    auto it = std::upper_bound(ui_.begin(), ui_.end(), position,
                               [](uint64_t p, const MuteBreakpoint& b) { return p < b.position; });
    return it == ui_.begin() ? initial_ : std::prev(it)->muted;
}

void EngineAutomationEnvelope::GetRanges(std::vector<MuteRange>& ranges, uint64_t first, uint64_t last,
                                         bool muted) const
{
    if (last < first)
        return;
    if (initial_ == muted && (ui_.empty() || ui_.front().position > 0))
        ranges.emplace_back(0, ui_.empty() ? last : ui_.front().position - 1);
    for (std::size_t i = 0; i < ui_.size() && ui_[i].position <= last; ++i) {
        if (ui_[i].muted != muted)
            continue;
        // Ranges are reported whole, not cut to the query: {10, muted} and {20, unmuted} asked for
        // 15 to 17 give 10 to 19. Only a region with no breakpoint after it ends at last.
        const uint64_t end = i + 1 < ui_.size() ? ui_[i + 1].position - 1 : last;
        if (end >= first)
            ranges.emplace_back(ui_[i].position, end);
    }
}

// Replaces the whole list without sorting it, so the ranges must be ascending for the binary
// searches to work. With an unmuted start, muting {10, 19} stores {10, muted} and {20, unmuted}; a
// range up to UINT64_MAX needs no closing breakpoint.
void EngineAutomationEnvelope::SetRanges(const std::vector<MuteRange>& ranges, bool muted)
{
    ui_.clear();
    if (muted != initial_) {
        for (const MuteRange& r : ranges) {
            ui_.push_back({r.first, muted});
            if (r.second != UINT64_MAX)
                ui_.push_back({r.second + 1, !muted});
        }
    }
    Send();
}

void EngineAutomationEnvelope::Seek(uint64_t position)
{
    if (cursorValid_ && cursor_ == position)
        return;
    auto it = std::upper_bound(audio_.begin(), audio_.end(), position,
                               [](uint64_t p, const MuteBreakpoint& b) { return p < b.position; });
    // A result of -1 makes Render fall back to initial_.
    cursorBreakpoint_ = static_cast<int64_t>(it - audio_.begin()) - 1;
    cursor_ = position;
    cursorValid_ = true;
}

void EngineAutomationEnvelope::Render(uint32_t n, std::vector<MuteRun>& runs)
{
    if (n == 0 || !cursorValid_)
        return;
    const uint64_t start = cursor_;
    const uint64_t last = start + n - 1;
    bool stopFound = false;
    // Only an armed pass looks for its end: the earlier of the engine's stop position and the loop
    // end, if it lies in this block, is kept for StopRecording.
    if (armed_ && engine_) {
        const checked_value<uint64_t> stop = engine_->GetStopPosition();
        if (stop && *stop >= start && *stop <= last) {
            stopPosition_ = *stop;
            stopFound = true;
        }
        const auto loop = engine_->GetLoopRange();
        if (loop.second >= loop.first && loop.second >= start && loop.second <= last) {
            stopPosition_ = stopFound ? std::min(*stopPosition_, loop.second) : loop.second;
            stopFound = true;
        }
    }
    const std::size_t firstRun = runs.size();
    uint32_t covered = 0;
    // With the cursor at 90, a breakpoint at 100 and n = 32, this appends runs at offsets 0 and
    // 10.
    while (covered < n) {
        const std::size_t next = static_cast<std::size_t>(cursorBreakpoint_ + 1);
        uint32_t length = n - covered;
        if (next < audio_.size() && audio_[next].position > cursor_)
            length = static_cast<uint32_t>(std::min<uint64_t>(length, audio_[next].position - cursor_));
        const bool state = cursorBreakpoint_ >= 0 ? audio_[static_cast<std::size_t>(cursorBreakpoint_)].muted
                                                  : initial_;
        runs.push_back({static_cast<int32_t>(covered), state});
        cursor_ += length;
        covered += length;
        while (static_cast<std::size_t>(cursorBreakpoint_ + 1) < audio_.size() &&
               audio_[static_cast<std::size_t>(cursorBreakpoint_ + 1)].position <= cursor_)
            ++cursorBreakpoint_;
    }
    if (armed_) {
        // The recorded state replaces the envelope from offset to the end of the block. With
        // countdown_ 10 and n 64, runs at offset 10 or later are dropped, and a muted run before
        // them simply carries on. Later blocks use offset 0.
        if (countdown_ < n) {
            const auto offset = static_cast<int32_t>(countdown_);
            while (runs.size() > firstRun && runs.back().offset >= offset)
                runs.pop_back();
            if (runs.size() == firstRun || !runs.back().muted)
                runs.push_back({offset, recordedState_});
            countdown_ = 0;
            recording_ = true;
        } else {
            countdown_ -= n;
        }
    }
    if (stopFound) {
        armed_ = false;
        recordedState_ = false;
        countdown_ = 0;
        recording_ = false;
    }
}

void EngineAutomationEnvelope::SwapAudioList(std::vector<MuteBreakpoint>& list)
{
    audio_.swap(list);
    const bool wasValid = cursorValid_;
    const uint64_t old = cursor_;
    // The cursor is invalidated because Seek returns early for an unchanged position and would
    // keep an index that belongs to the old list.
    cursorBreakpoint_ = -1;
    cursorValid_ = false;
    cursor_ = 0;
    if (wasValid)
        Seek(old);
}

checked_value<uint64_t> EngineAutomationEnvelope::StartRecording(uint64_t playPosition, double quantum)
{
    // A quantum of 0, below 0 or NaN would put the start nowhere: ignored.
    if (!(quantum > 0.0) || !std::isfinite(quantum))
        return {};
    // The first multiple of quantum at or after the play position: 1000 with a quantum of 480
    // gives 1440, so the countdown is 440.
    const double start = std::round(std::ceil(static_cast<double>(playPosition) / quantum) * quantum);
    // Casting a double of 2^64 or more to uint64_t would be undefined.
    if (!(start < 18446744073709551616.0))
        return {};
    // Large positions lose low bits as doubles, so start may land just before playPosition and the
    // subtraction below would wrap.
    const auto r = std::max(playPosition, static_cast<uint64_t>(start));
    armed_ = true;
    recordedState_ = true;
    recording_ = true;
    countdown_ = r - playPosition;
    return r;
}

checked_value<uint64_t> EngineAutomationEnvelope::StopRecording(uint64_t playPosition)
{
    armed_ = false;
    recordedState_ = false;
    countdown_ = 0;
    recording_ = false;
    // An end found by Render is preferred, as the play position may have moved on since. It is
    // cleared so that the next pass cannot report it again.
    if (stopPosition_) {
        const uint64_t found = *stopPosition_;
        stopPosition_ = {};
        return found;
    }
    return playPosition;
}

bool SetTrackMuteEnvelopeCommand::ExecuteHigh()
{
    // list_ holds the old audio list from here on and frees it with the command.
    envelope_->SwapAudioList(list_);
    return false;
}

bool MuteAutomationRecordCommand::ExecuteHigh()
{
    // Stays 0 when there is no engine to ask.
    uint64_t position = 0;
    if (Engine* engine = GetEngine())
        engine->GetPlayPosition(position);
    result_ = start_ ? envelope_->StartRecording(position, quantum_) : envelope_->StopRecording(position);
    // An ignored request reports nothing.
    return result_.IsValid();
}

bool MuteAutomationRecordCommand::ExecuteLow()
{
    recorded(start_, result_);
    return false;
}

} // namespace Velmar
