/*
 * Wraps the reference host and the element base class so that tests can see what passes between
 * them. The counting host bumps a counter and then forwards to the base, while the element stubs
 * its parameters and records its hooks in public fields that tests read or preset. Commands write
 * each step to a shared journal, which has to outlive them because their destructors log there
 * too.
 */
#pragma once

// A host that counts what elements tell it and an element that records its hooks,
// shared by the element tests.

#include "dsp/element/ElementHost.h"
#include "dsp/element/ElementImpl.h"
#include "dsp/element/ReferenceElementHost.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace DSPTest {

// A millisecond clock the test moves by hand.
struct ManualClock {
    std::atomic<uint64_t> now {1000};
    // The returned function captures this, so the clock must outlive whatever host or caller holds
    // it.
    DSP::ReferenceElementHost::Clock Function()
    {
        return [this] { return now.load(); };
    }
};

class CountingHost : public DSP::ReferenceElementHost {
public:
    explicit CountingHost(Clock clock = {}) : ReferenceElementHost(std::move(clock)) {}

    // Counts first, so the total already includes this command while the base handles it.
    void OnCommandPosted(DSP::Element* element, DSP::DSPCommand* command) override
    {
        ++posted;
        ReferenceElementHost::OnCommandPosted(element, command);
    }
    void ReleaseCommand(DSP::Element* element, DSP::DSPCommand* command) override
    {
        ++released;
        ReferenceElementHost::ReleaseCommand(element, command);
    }
    // Reads a plain field, unlike the atomic counters, so a test should set maxBlock before other
    // threads use the host.
    uint32_t GetMaxBlockSize() override { return maxBlock; }

    std::atomic<int> posted {0};
    std::atomic<int> released {0};
    uint32_t maxBlock = kDefaultMaxBlockSize;
};

// Element with the parameter operations stubbed and every hook recorded.
class TestElement : public DSP::ElementImpl {
public:
    TestElement(DSP::ElementHost* host, const String& name, float rate = 44100.0f, uint32_t format = 1,
                uint32_t ports = 1, uint32_t extraInputs = 0, uint32_t extraOutputs = 0)
        : ElementImpl(host, name, rate, format, extraInputs, extraOutputs, ports)
    {
    }

    void PollParameterChanges() override {}
    uint32_t GetParamCount() override { return 0; }
    DSP::ElementParamValue GetParamValue(int32_t, const String&) override { return 0.0f; }
    void SetParamValue(int32_t, const String&, const DSP::ElementParamValue&) override {}
    const DSP::ElementParamMap& GetParamMap() override { return noParams; }
    const DSP::ElementParamMap& GetParamMap() const override { return noParams; }
    const DSP::ElementParamAttributes& GetParamInfo(const String&) override { return noInfo; }
    Controller::ControllerSet* GetControllerSet() override { return nullptr; }

    bool CanReconfigure() override { return canReconfigure; }
    // Declaring this overload hides the base's other IsActive overloads; the using line brings
    // them back.
    bool IsActive(int32_t) override { return active; }
    using ElementImpl::IsActive;

    // One ProcessPort call as it arrived. The pointer is kept for comparing addresses, and the
    // memory behind it may be gone by the time a test looks.
    struct PortCall {
        uint32_t port;
        uint32_t frames;
        float* first;
        uint32_t hostOffset;
    };

    std::vector<PortCall> portCalls;
    int resets = 0;
    int beginUpdates = 0;
    int endUpdates = 0;
    int commandsExecuted = 0;
    int uiServiced = 0;
    int formatChanges = 0;
    int32_t latency = 0;
    int32_t maxLatency = 0;
    bool active = true;
    bool canReconfigure = false;
    bool recordPortCalls = true; // off where the test counts allocations
    // Runs inside ProcessAudio, for tests that do work there.
    std::function<void(uint32_t, float**)> audio;

    using ElementImpl::GetCurrentSubBlockInputs;

    DSP::ElementParamMap noParams;
    DSP::ElementParamAttributes noInfo;

protected:
    void OnReset() override { ++resets; }
    void OnBeginUpdate() override { ++beginUpdates; }
    void OnEndUpdate() override { ++endUpdates; }
    void OnCommandsExecuted() override { ++commandsExecuted; }
    void OnUICommandsServiced() override { ++uiServiced; }
    void OnFormatChanged() override { ++formatChanges; }
    int32_t OnGetLatency(int32_t) override { return latency; }
    int32_t OnGetMaxLatency() override { return maxLatency; }
    void ProcessPort(uint32_t port, uint32_t frames, float** channels) override
    {
        // Recording grows a vector and so may allocate; this path forwards without touching it.
        if (!recordPortCalls)
            return ElementImpl::ProcessPort(port, frames, channels);
        // Stays null for a null channel array or a channel count of zero, where there is no
        // channels[0] to read.
        float* first = channels && GetChannelCount() > 0 ? channels[0] : nullptr;
        // The host's sub-block offset is read now, before forwarding, because it is only
        // meaningful for the call in progress.
        portCalls.push_back({port, frames, first, GetElementHost()->GetSubBlockOffset()});
        ElementImpl::ProcessPort(port, frames, channels);
    }
    void ProcessAudio(uint32_t frames, float** channels) override
    {
        // Calling an empty std::function throws, so an element without a callback leaves the audio
        // as it is.
        if (audio)
            audio(frames, channels);
    }
};

// A command that logs its steps into a shared journal and tells where it died.
struct Journal {
    // Guards both vectors, since commands may run and be deleted on different threads.
    std::mutex lock;
    std::vector<std::pair<int, char>> steps; // (command id, 'P' processing / 'U' UI / 'D' deleted)
    std::vector<std::thread::id> deletedOn;

    void Add(int id, char step)
    {
        std::lock_guard<std::mutex> guard(lock);
        steps.emplace_back(id, step);
    }
    // Returns the ids that logged one kind of step, in logging order: after (1,'P'), (2,'P'),
    // (1,'U'), asking for 'P' gives {1, 2}.
    std::vector<int> Order(char step)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<int> ids;
        for (auto& [id, s] : steps)
            if (s == step)
                ids.push_back(id);
        return ids;
    }
};

class LoggedCommand : public DSP::DSPCommand {
public:
    LoggedCommand(Journal& journal, int id, int processingRuns = 1, int uiRuns = 1)
        : journal_(journal), id_(id), processingRuns_(processingRuns), uiRuns_(uiRuns)
    {
    }
    ~LoggedCommand() override
    {
        // Add takes and releases the lock itself. It must stay ahead of the guard below, as
        // std::mutex is not recursive and a nested lock would hang.
        journal_.Add(id_, 'D');
        std::lock_guard<std::mutex> guard(journal_.lock);
        journal_.deletedOn.push_back(std::this_thread::get_id());
    }
    bool ExecuteOnProcessing() override
    {
        journal_.Add(id_, 'P');
        // Returns true while runs remain: a count of 3 gives true, true, false, and the default 1
        // gives false at once.
        return --processingRuns_ > 0;
    }
    bool ExecuteOnUI() override
    {
        journal_.Add(id_, 'U');
        return --uiRuns_ > 0;
    }

private:
    Journal& journal_;
    int id_;
    int processingRuns_;
    int uiRuns_;
};

} // namespace DSPTest
