/*
 * Runs a JACK client as a callback-driven audio device, from listing physical ports to rendering
 * blocks on the server's thread. Open loads the client, checks the channels and settles block size
 * and rate; Start opens a gate and activates the client, after which Process passes the server's
 * buffers to the engine callback. A requested stop is picked up by the next cycle, which moves the
 * state to Stopping, and Service completes it later. Format changes and a lost server only raise
 * flags, which Service turns into a reopen. Locked methods call each other, so the lock has to be
 * re-entrant.
 */
#include "standalone/devices/asio/DeviceASIO.h"

#include "standalone/devices/TickCount.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace Velmar::DriverBridge::ASIO {
namespace {

constexpr uint32_t kMaxChannels = 4096;
constexpr uint32_t kMaxBlockSize = 1000000;
constexpr uint32_t kNameLength = 31;

// Numbers shown to the user start at 1: index 0 gives "Channel 1" without a label and "[1] Mic"
// with the label "Mic".
String ChannelName(uint32_t index, const std::string& label)
{
    if (label.empty())
        return String("Channel %1").ArgUInt(index + 1);
    return String("[%1] %2").ArgUInt(index + 1).Arg(String(label.c_str(), kNameLength));
}

// Both limits are exclusive, and NaN fails too because its comparisons are false.
bool UsableRate(double rate)
{
    return rate > 0.0 && rate < 1000000.0;
}

} // namespace

DeviceASIO::DeviceASIO(String server) : server_(std::move(server)), lock_("DeviceASIO Critical Section")
{
}

DeviceASIO::~DeviceASIO()
{
    // The lock is held across both calls, and Stop has to come first because Close refuses a
    // running or stopping device.
    Atomic::ScopedLock locker(lock_);
    const DeviceState state = state_.load();
    if (state == Running || state == Stopping)
        Stop();
    Close();
}

// Expects the lock to be held and no client to be loaded; an existing one is left alone and
// answered with NotClosed.
uint32_t DeviceASIO::LoadDriver()
{
    if (client_)
        return NotClosed;
    if (server_.IsEmpty())
        return BadClassId;
    // The flag describes the previous client, so it is cleared before a new one can report a
    // shutdown.
    serverGone_ = false;
    client_ = Platform::Audio::OpenJackClient(server_.CStr(), kClientName);
    return client_ ? Success : CreateFailed;
}

uint32_t DeviceASIO::ReadChannels()
{
    inputNames_.clear();
    outputNames_.clear();
    inputPorts_.clear();
    outputPorts_.clear();
    // Each pass fills a display name list and a port name list in step, so one index is the
    // channel number for the queries, for Open's checks and for Start's connections.
    for (const bool capture : {true, false}) {
        std::vector<Platform::Audio::PhysicalPort> ports = client_->GetPhysicalPorts(capture);
        if (ports.size() > kMaxChannels)
            ports.resize(kMaxChannels);
        auto& names = capture ? inputNames_ : outputNames_;
        auto& fullNames = capture ? inputPorts_ : outputPorts_;
        for (size_t i = 0; i < ports.size(); ++i) {
            names.push_back(ChannelName(static_cast<uint32_t>(i), ports[i].label));
            fullNames.push_back(ports[i].name);
        }
        (capture ? inputCount_ : outputCount_) = static_cast<uint32_t>(ports.size());
    }
    return Success;
}

// Loads the client only for the query when none is loaded. Under the lock.
void DeviceASIO::ReadChannelsForQuery()
{
    // Once both counts are known the queries answer from the stored lists, even after Close, which
    // keeps them. Open reads them afresh, and a query on a running device therefore leaves the
    // port lists alone.
    if (inputCount_ && outputCount_)
        return;
    const bool loadedHere = !client_;
    if (loadedHere && LoadDriver() != Success) {
        client_.reset();
        return;
    }
    ReadChannels();
    if (loadedHere)
        client_.reset();
}

uint32_t DeviceASIO::GetInputChannelCount()
{
    Atomic::ScopedLock locker(lock_);
    ReadChannelsForQuery();
    return inputCount_.ValueOr(0);
}

uint32_t DeviceASIO::GetOutputChannelCount()
{
    Atomic::ScopedLock locker(lock_);
    ReadChannelsForQuery();
    return outputCount_.ValueOr(0);
}

String DeviceASIO::GetInputChannelName(uint32_t index)
{
    Atomic::ScopedLock locker(lock_);
    ReadChannelsForQuery();
    return index < inputCount_.ValueOr(0) && index < inputNames_.size() ? inputNames_[index] : String();
}

String DeviceASIO::GetOutputChannelName(uint32_t index)
{
    Atomic::ScopedLock locker(lock_);
    ReadChannelsForQuery();
    return index < outputCount_.ValueOr(0) && index < outputNames_.size() ? outputNames_[index] : String();
}

// Unlike the channel and rate queries this loads no client, so the answer is 0 until one is
// loaded.
uint32_t DeviceASIO::GetPreferredBlockSize()
{
    Atomic::ScopedLock locker(lock_);
    if (!client_)
        return 0;
    const uint32_t size = client_->GetBufferSize();
    return size >= 1 && size <= 10000000 ? size : 0;
}

// Uses the loaded client or opens one just for this question, and gives an empty value when
// loading fails or the rate is not usable.
checked_value<float> DeviceASIO::GetHardwareSampleRate()
{
    Atomic::ScopedLock locker(lock_);
    const bool loadedHere = !client_;
    if (loadedHere && LoadDriver() != Success) {
        client_.reset();
        return {};
    }
    const double rate = client_->GetSampleRate();
    if (loadedHere)
        client_.reset();
    return UsableRate(rate) ? checked_value<float>(static_cast<float>(rate)) : checked_value<float>();
}

uint32_t DeviceASIO::Open(AudioCallback callback, void* user, float sampleRate, checked_value<float> firstAlternative,
                          checked_value<float> secondAlternative, const std::vector<uint32_t>& inputs,
                          const std::vector<uint32_t>& outputs, checked_value<uint32_t>, checked_value<uint32_t>,
                          checked_value<uint32_t>, String&)
{
    Atomic::ScopedLock locker(lock_);
    resetRequested_ = false;
    if (state_.load() != Closed)
        return NotClosed;
    // An Open that failed after loading leaves its client in place with the state still Closed.
    // Dropping it here keeps LoadDriver from answering NotClosed.
    Close();
    callback_ = callback;
    user_ = user;

    if (const uint32_t result = LoadDriver(); result != Success) {
        if (result != NotClosed)
            client_.reset();
        return result;
    }
    // The lists are read again because the ports may have changed since an earlier query, and the
    // checks below must match what Start will index.
    ReadChannels();

    if (inputs.size() > inputCount_.ValueOr(0))
        return TooManyInputs;
    if (outputs.size() > outputCount_.ValueOr(0))
        return TooManyOutputs;
    for (uint32_t channel : inputs)
        if (channel >= inputCount_.ValueOr(0))
            return BadInputChannel;
    for (uint32_t channel : outputs)
        if (channel >= outputCount_.ValueOr(0))
            return BadOutputChannel;
    activeInputs_ = inputs;
    activeOutputs_ = outputs;

    // The server's period is the block; a requested size does not change it.
    uint32_t size = client_->GetBufferSize();
    if (size == 0)
        size = 1024;
    if (size > kMaxBlockSize)
        return QueryFailed;
    // Ports and event handler are in place before Start activates the client, so the first cycle
    // already finds both.
    if (!client_->RegisterPorts(static_cast<uint32_t>(inputs.size()), static_cast<uint32_t>(outputs.size())) ||
        !client_->SetEvents(this))
        return BufferSetupFailed;
    blockSize_ = size;
    buffersReady_ = true;
    // Sized here so that the server thread only overwrites entries and never allocates.
    inputPointers_.assign(inputs.size(), nullptr);
    outputPointers_.assign(outputs.size(), nullptr);

    // The server runs at one rate: a candidate is taken when it is that rate, else
    // the server's rate is, and the engine converts.
    const double serverRate = client_->GetSampleRate();
    bool taken = false;
    for (const checked_value<float> candidate :
         {checked_value<float>(sampleRate), firstAlternative, secondAlternative}) {
        // The match is exact and the first hit wins. With a server at 48000, a request for 44100
        // and alternatives 48000 and 96000, the first alternative is taken; with 44100 and 96000
        // alone nothing matches and 48000 comes from the server below.
        if (candidate && static_cast<double>(*candidate) == serverRate) {
            sampleRate_ = *candidate;
            taken = true;
            break;
        }
    }
    if (!taken) {
        if (!UsableRate(serverRate))
            return NoSampleRate;
        sampleRate_ = static_cast<float>(serverRate);
    }
    // The quotient is the block's length in seconds: 480 frames at 48000 give 0.01. ProcessOpen
    // adds the result to each time stamp.
    latencyMs_ = static_cast<int32_t>(RoundedMs(static_cast<double>(blockSize_) / *sampleRate_));
    failure_ = Failure::None;
    // Set last, so each error return above leaves the state Closed and Start refuses the device.
    state_ = DeviceState::Open;
    return Success;
}

uint32_t DeviceASIO::Start()
{
    Atomic::ScopedLock locker(lock_);
    if (state_.load() == Running)
        return Success;
    if (state_.load() != DeviceState::Open || !client_)
        return NotOpen;
    stopRequested_ = false;
    stoppingCallbacks_ = 0;
    // State and gate are set before activation because the server may run a cycle before Activate
    // returns; with either one unset that cycle would not be rendered.
    state_ = Running;
    processOpen_ = true;
    if (!client_->Activate()) {
        CloseProcessGate();
        state_ = DeviceState::Open;
        return StartRefused;
    }
    // JACK accepts connections only for an active client, hence after Activate. Our ports are
    // numbered from 1 in the order of the active list: with active inputs {4, 7}, physical port 4
    // feeds in_1 and port 7 feeds in_2.
    const std::string self = client_->GetName();
    for (size_t i = 0; i < activeInputs_.size(); ++i)
        client_->Connect(inputPorts_[activeInputs_[i]], self + ":in_" + std::to_string(i + 1));
    for (size_t i = 0; i < activeOutputs_.size(); ++i)
        client_->Connect(self + ":out_" + std::to_string(i + 1), outputPorts_[activeOutputs_[i]]);
    return Success;
}

void DeviceASIO::Stop()
{
    Atomic::ScopedLock locker(lock_);
    const DeviceState state = state_.load();
    if ((state == Running || state == Stopping) && client_) {
        // Waits for a cycle in progress (the cycle takes no lock, so it cannot wait
        // on us); a client its server dropped is not deactivated, so the gate waits.
        client_->Deactivate();
        CloseProcessGate();
        state_ = DeviceState::Open;
    }
}

// Must not be called from inside a cycle, which would wait for itself. The gate is cleared before
// the count is read, while Process raises the count before it reads the gate. So a cycle either
// finds the gate closed or is seen and waited for here.
void DeviceASIO::CloseProcessGate()
{
    processOpen_ = false;
    while (inProcess_.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void DeviceASIO::Close()
{
    Atomic::ScopedLock locker(lock_);
    resetRequested_ = false;
    // A stopping client is still active: releasing it under its callback would pull
    // the buffers from under the block.
    if (!client_ || state_.load() == Running || state_.load() == Stopping)
        return;
    // The callback, its user pointer and the active channel lists survive; block size, rate and
    // pointers do not.
    client_->UnregisterPorts();
    inputPointers_.clear();
    outputPointers_.clear();
    buffersReady_ = false;
    blockSize_ = 0;
    sampleRate_ = {};
    latencyMs_ = {};
    client_.reset();
    state_ = Closed;
}

void DeviceASIO::Service()
{
    // The cycle that first notices the request counts as one, so the stop completes after two
    // stopping cycles. It is done here and not in the cycle because Stop waits for cycles to end.
    if (state_.load() == Stopping && stoppingCallbacks_.load() >= 2)
        Stop();
    // The exchange consumes the request, so several that arrive between two passes cause one
    // reopen.
    if (!resetRequested_.exchange(false))
        return;
    Atomic::ScopedLock locker(lock_);
    if (!client_ || activeOutputs_.empty() || !buffersReady_ || !sampleRate_)
        return;
    const bool wasRunning = state_.load() == Running || state_.load() == Stopping;
    // Copied before Close, which clears the rate and block size that Open needs as arguments.
    const AudioCallback callback = callback_;
    void* const user = user_;
    const float rate = *sampleRate_;
    const std::vector<uint32_t> inputs = activeInputs_;
    const std::vector<uint32_t> outputs = activeOutputs_;
    const uint32_t block = blockSize_;
    // Read now because LoadDriver clears the flag during the reopen, and the failure text depends
    // on it.
    const bool gone = serverGone_.load();
    Stop();
    Close();
    String error;
    // Only the old rate is offered. If the server has moved from 44100 to 48000, Open finds no
    // match and takes 48000.
    const uint32_t result = Open(callback, user, rate, {}, {}, inputs, outputs, block, {}, {}, error);
    if (result != Success) {
        // A client that got no further than loading is dropped too.
        client_.reset();
        state_ = Closed;
        // No retry follows, since the client is gone and the request consumed; the failure stays
        // readable until an Open succeeds.
        failure_ = gone ? Failure::ServerGone : Failure::NotReopened;
        return;
    }
    if (wasRunning && Start() != Success)
        failure_ = Failure::NotRestarted;
}

String DeviceASIO::GetFailure()
{
    switch (failure_.load()) {
    case Failure::ServerGone:
        return String("the audio server went away");
    case Failure::NotReopened:
        return String("the device could not be reopened");
    case Failure::NotRestarted:
        return String("the device could not be restarted");
    case Failure::None:
        break;
    }
    return String();
}

std::string DeviceASIO::GetClientName()
{
    Atomic::ScopedLock locker(lock_);
    return client_ ? client_->GetName() : std::string();
}

void DeviceASIO::Shutdown()
{
    // Set before the request, so a Service pass that consumes the request also sees the reason for
    // it.
    serverGone_ = true;
    resetRequested_ = true;
}

// Buffers are fetched with the cycle's own frame count, which may differ from blockSize_; the
// pointer list only supplies the number of outputs.
void DeviceASIO::SilenceOutputs(uint32_t frames)
{
    for (size_t i = 0; i < outputPointers_.size(); ++i)
        std::memset(client_->OutputBuffer(static_cast<uint32_t>(i), frames), 0, sizeof(float) * frames);
}

// Server thread; real-time safe: no allocation and no lock. Between Start and Stop
// nothing it reads changes: Open and Close refuse a running device, and Stop closes
// the gate (after deactivating) before anything else. A lock here would let any
// UI-side query cost the engine a whole block.
void DeviceASIO::Process(uint32_t frames)
{
    // A cycle that comes after Stop touches nothing: Close may be tearing down.
    ++inProcess_;
    // Must stay after the increment: reading the gate first would let CloseProcessGate see a count
    // of 0 while this cycle goes on to use the buffers.
    if (processOpen_.load())
        ProcessOpen(frames);
    --inProcess_;
}

void DeviceASIO::ProcessOpen(uint32_t frames)
{
    DeviceState running = Running;
    // The exchange succeeds only from Running, so a device that is already Stopping keeps its
    // state.
    if (stopRequested_.load())
        state_.compare_exchange_strong(running, Stopping);
    const DeviceState state = state_.load();
    const bool active = !activeInputs_.empty() || !activeOutputs_.empty();
    // A cycle of another length than the opened block, for example 256 frames after opening at
    // 512, is silenced and not handed to an engine prepared for 512.
    if ((state == Running || state == Stopping) && active && buffersReady_ && frames == blockSize_ && sampleRate_ &&
        *sampleRate_ > 0.0f && callback_) {
        const uint32_t stamp = TickCount() + static_cast<uint32_t>(latencyMs_.ValueOr(0));
        // JACK may move port buffers between cycles, so the pointers are fetched anew each time.
        for (size_t i = 0; i < inputPointers_.size(); ++i)
            inputPointers_[i] = client_->InputBuffer(static_cast<uint32_t>(i), frames);
        for (size_t i = 0; i < outputPointers_.size(); ++i)
            outputPointers_[i] = client_->OutputBuffer(static_cast<uint32_t>(i), frames);
        callback_(user_, frames, inputPointers_.empty() ? nullptr : inputPointers_.data(),
                  outputPointers_.empty() ? nullptr : outputPointers_.data(), stamp, false);
    } else {
        // The server keeps no previous buffer to replay: a block not rendered is silent.
        SilenceOutputs(frames);
    }
    // Silenced cycles count as well, so a stop completes even when nothing is rendered.
    if (state == Stopping)
        ++stoppingCallbacks_;
}

} // namespace Velmar::DriverBridge::ASIO
