/*
 * Drives the audio device and renders each of its blocks. Start opens the device, the MIDI ports
 * and the disk thread, and CloseAll undoes this for Stop and for failed starts. The device calls
 * ProcessAudio, which tries the major lock, lets queued commands take effect, and renders directly
 * or through sample rate converters. Both routes end in RenderBlock, which mixes tracks, bus and
 * plugin chains into renderOut_ and moves the play position only after the plugins have run.
 * Setters that shape the device or the buffers stop the engine first, and their values reach the
 * device at the next Start.
 */
#include "standalone/engine/Engine.h"

#include "standalone/devices/DeviceHealth.h"
#include "standalone/devices/DriverModules.h"

#include "kvbase/util/io/SpecialFolders.h"
#include "kvbase/util/threads/DenormalGuard.h"
#include "platform/os/Clock.h"
#include "platform/os/ThreadPriority.h"
#include "zoriduz/audio/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velmar {

namespace {

// Nearest integer, half away from zero.
uint32_t IntegerRate(float rate)
{
    // Zero, negative and NaN rates give 0, which UpdateResampler takes as an unknown rate.
    return rate > 0.0f ? static_cast<uint32_t>(static_cast<double>(rate) + 0.5) : 0u;
}

// Builds the routing that maps each channel to itself: 4 gives 0, 1, 2, 3.
std::vector<uint32_t> Identity(uint32_t n)
{
    std::vector<uint32_t> v(n);
    for (uint32_t i = 0; i < n; ++i)
        v[i] = i;
    return v;
}

} // namespace

// All channels share one block, one after another: with 512 frames, channel 1 starts at sample
// 512. Reallocation may move the block, so pointers taken earlier must not be kept.
void Engine::ChannelBuffers::Allocate(uint32_t channels, uint32_t frames)
{
    samples.assign(static_cast<std::size_t>(channels) * frames, 0.0f);
    pointers.assign(channels, nullptr);
    for (uint32_t c = 0; c < channels; ++c)
        pointers[c] = samples.data() + static_cast<std::size_t>(c) * frames;
}

// Clears only the first frames of each channel; the count must not exceed what Allocate was given.
void Engine::ChannelBuffers::Zero(uint32_t frames)
{
    for (float* p : pointers)
        std::fill(p, p + frames, 0.0f);
}

Engine::Engine(uint32_t channelCount, bool& ok, ElementHostImpl* host, bool audioEnabled, bool midiEnabled,
               bool includeNetworkDevice, std::unique_ptr<Platform::Midi::Backend> midi)
    : major_("Velmar::Engine::Major"), host_(host), channelCount_(channelCount),
      history_("PlayHead Buffer History", 512, false), profiler_("Velmar")
{
    // Stays false until the last line, so each early return reports failure. The caller must check
    // it, because the pipes and disk objects do not exist after such a return.
    ok = false;
    // The render functions use pointer arrays of kMaxChannels entries on the stack, so a larger
    // count would overrun them.
    if (channelCount_ > kMaxChannels)
        return;
    // Every clip keeps its samples in a temporary file there: without it no sample could load.
    int tempError = 0;
    if (PrivateTempFolder(Util::SpecialFolders::GetTemp(), &tempError).IsEmpty())
        return;
    pool_ = std::make_unique<DevicePool>(this, audioEnabled, midiEnabled, includeNetworkDevice, std::move(midi));
    if (DriverBridge::DriverBridge* bridge = pool_->GetDriverBridge()) {
        DriverBridge::RegisterDriverModules(*bridge);
        // Devices are listed again because the modules were registered only after the pool was
        // built.
        pool_->RefreshDevices();
    }
    uiPipe_ = std::make_unique<Atomic::CommandPipe>("Velmar::Engine-UI", this, kPipeEntries, kHoldLimitMs, &major_,
                                                    &uiMark_, &audioMark_);
    diskPipe_ = std::make_unique<Atomic::CommandPipe>("Velmar::Engine-DiskReader", this, kPipeEntries, kHoldLimitMs,
                                                      &major_, &uiMark_, &audioMark_);
    diskReader_ = std::make_unique<DiskReader>(channelCount_, diskPipe_.get(), readPosition_);
    // The UI holds only the engine's interface: the reader's results reach it there.
    diskReader_->clipDataRecorded.connect(
        [this](uint32_t clipId, uint64_t first, uint64_t last) { clipDataRecorded(clipId, first, last); });
    diskReader_->clipRecordFailed.connect(
        [this](uint32_t clipId, DiskWriterError error) { clipRecordFailed(clipId, error); });
    // The writer is given the reader and the thread is given both, which fixes the order of
    // construction.
    diskWriter_ = std::make_unique<DiskWriter>(channelCount_, diskReader_.get());
    diskThread_ = std::make_unique<DiskThread>(diskReader_.get(), diskWriter_.get());
    outputRecorder_ = std::make_unique<OutputRecorder>(channelCount_);
    diskThread_->AttachOutputRecorder(outputRecorder_.get());
    for (uint32_t i = 0; i < kTrackCount; ++i) {
        envelopes_.push_back(std::make_unique<EngineAutomationEnvelope>(this, uiPipe_.get()));
        ramps_.push_back(std::make_unique<MuteGainRamp>());
        EngineTrack track;
        track.index = i;
        // Room for the full number of slots and plugins is taken now. InsertTrackPlugin refuses
        // anything beyond kTrackPlugins, so an insert does not have to allocate.
        track.clipSlots.reserve(kClipSlotCount);
        track.plugins.reserve(kTrackPlugins);
        // The track only borrows its envelope and ramp. The objects stay in place while the owning
        // vectors grow, since those hold pointers.
        track.envelope = envelopes_.back().get();
        track.ramp = ramps_.back().get();
        tracks_.push_back(std::move(track));
    }
    slotArmed_.assign(kClipSlotCount, false);
    for (uint32_t c = 0; c < kChainCount; ++c)
        chains_[c].reserve(kChainCapacity[c]);
    channelMutes_.assign(outputChannels_, false);
    clipEvents_.reserve(5);
    ok = true;
}

Engine::~Engine()
{
    // The device has to be quiet before the plugins go, as a running callback would still call
    // them.
    Stop();
    // A plugin belongs to the engine while it is in a track or chain. Removing it takes out the
    // entry without deleting the object, so only the plugins still listed are deleted here.
    for (EngineTrack& track : tracks_)
        for (PluginEntry& entry : track.plugins)
            delete entry.plugin;
    for (auto& chain : chains_)
        for (PluginEntry& entry : chain)
            delete entry.plugin;
    KvResampler::ResamplerEngine::Destroy(converter_);
    KvResampler::ResamplerEngine::Destroy(inputConverter_);
    // Commands still queued die with the pipes, before the tables they name.
    diskThread_.reset();
    // The disk thread was handed the recorder, writer and reader, so these go only once it is
    // gone. The pipes follow the reader, which holds a pointer to one of them.
    outputRecorder_.reset();
    diskWriter_.reset();
    diskReader_.reset();
    uiPipe_.reset();
    diskPipe_.reset();
}

// For setters whose values the device or the buffers depend on. The engine is not restarted
// afterwards; that takes another call to Start.
void Engine::StopFirst()
{
    if (state_ != Stopped)
        Stop();
}

// Brings things up in dependency order: queued commands, device, converters and buffers, MIDI
// ports, disk thread, and the device's own start last. Once the device is being opened, each
// failure goes through CloseAll and leaves state_ at Stopped. With no device selected, the MIDI
// ports and disk thread still run and the start succeeds.
bool Engine::Start(String& error)
{
    if (state_ != Stopped) {
        error = "Not stopped";
        return false;
    }
    if (offline_) {
        error = "Bounce in progress";
        return false;
    }
    {
        // Commands posted while stopped take effect now.
        Atomic::ScopedLock lock(major_);
        uiPipe_->Suspend();
        diskPipe_->Suspend();
        // A new device thread may reuse the handle of one that ended.
        audioThread_ = {};
    }
    DriverBridge::Device* device = pool_->GetCurrentDevice();
    if (device) {
        // An engine rate that was never set is taken from the hardware, or 44100 if that is
        // unknown. It then stays for later starts, even with another device.
        if (!engineRate_) {
            const checked_value<float> hardware = device->GetHardwareSampleRate();
            engineRate_ = hardware ? *hardware : 44100.0f;
        }
        // Fallback rates offered to the device besides the engine rate. At 48000 it may fall back
        // to 96000, then 44100; at 32000 the order is reversed. At 44100 or 96000 only the other
        // of the two is offered.
        checked_value<float> first;
        checked_value<float> second;
        if (*engineRate_ == 44100.0f) {
            first = 96000.0f;
        } else if (*engineRate_ == 96000.0f) {
            first = 44100.0f;
        } else if (*engineRate_ > 44100.0f) {
            first = 96000.0f;
            second = 44100.0f;
        } else {
            first = 44100.0f;
            second = 96000.0f;
        }
        const std::vector<uint32_t> outputs = outputsDisabled_ ? std::vector<uint32_t>() : outputRouting_;
        String deviceError;
        const uint32_t result = device->Open(&Engine::AudioCallback, this, *engineRate_, first, second, inputRouting_,
                                             outputs, requestedBlockSize_, requestedBufferCount_, requestedBufferCount_,
                                             deviceError);
        lastDeviceResult_ = result;
        // Results 1 and 2 still count as opened; only larger values are failures. The start call
        // further down differs: there, anything but 0 fails.
        if (result > 2) {
            error = deviceError.IsEmpty() ? String("[0x%1]").ArgUInt(result, 16)
                                          : String("%1 [0x%2]").Arg(deviceError).ArgUInt(result, 16);
            CloseAll();
            return false;
        }
        // The device may run at another rate than the engine, so its actual rate and block size
        // are read back before the converters are built.
        deviceRate_ = device->GetSampleRate();
        profiler_.SetSamplingRate(*deviceRate_);
        blockSize_ = device->GetBlockSize();
        Atomic::ScopedLock lock(major_);
        UpdateResampler();
    }
    // One port that won't open fails the whole start, and CloseAll also closes the ports opened
    // before it.
    for (uint32_t i = 0; i < pool_->GetMidiInputCount(); ++i) {
        if (!pool_->SetMidiInputOpen(i, true)) {
            error = String("Can't open MIDI input device %1").ArgUInt(i);
            CloseAll();
            return false;
        }
    }
    for (uint32_t i = 0; i < pool_->GetMidiOutputCount(); ++i) {
        if (!pool_->SetMidiOutputOpen(i, true)) {
            error = String("Can't open MIDI output device %1").ArgUInt(i);
            CloseAll();
            return false;
        }
    }
    // Runs before the device starts, so the disk side is already working when the first block is
    // rendered.
    diskThread_->Start();
    if (!device) {
        state_ = Running;
        deviceError_ = String();
        return true;
    }
    // Playback was switched on while stopped. While startWait_ is set, RenderBlock neither reads
    // clips nor records, and the play position stays where it is.
    if (playing_)
        startWait_ = true;
    const uint32_t result = device->Start();
    if (result != 0) {
        error = String("[0x%1]").ArgUInt(result, 16);
        CloseAll();
        return false;
    }
    state_ = Running;
    deviceError_ = String();
    return true;
}

// Stops and closes the device and every MIDI port, then lifts the pipes' hold.
// A start that fails after the open ends here too, so the next start begins clean.
void Engine::CloseAll()
{
    if (DriverBridge::Device* device = pool_->GetCurrentDevice()) {
        const DriverBridge::DeviceState state = device->GetState();
        if (state == DriverBridge::Running || state == DriverBridge::Stopping)
            device->Stop();
        // The state is read again because Stop may have changed it. A device that was opened but
        // not started skips Stop and is still closed here.
        if (device->GetState() != DriverBridge::Closed)
            device->Close();
    }
    for (uint32_t i = 0; i < pool_->GetMidiInputCount(); ++i)
        pool_->SetMidiInputOpen(i, false);
    for (uint32_t i = 0; i < pool_->GetMidiOutputCount(); ++i)
        pool_->SetMidiOutputOpen(i, false);
    uiPipe_->Resume();
    diskPipe_->Resume();
    // The device is quiet now: the block being recorded goes to disk with the rest.
    CloseRecordBlock();
    diskThread_->Stop();
    // One last pass on this thread, now that the disk thread has stopped.
    outputRecorder_->Service();
}

// Clears the flags directly instead of through SetPlaying, so plugins get no transport update
// here; the next rendered block sends one. The play position is kept.
void Engine::Stop()
{
    if (state_ == Stopped)
        return;
    readAheadWait_ = false;
    playing_ = false;
    startWait_ = false;
    CloseAll();
    state_ = Stopped;
}

// Only asks the device to stop. Ports and disk thread stay up and Start keeps refusing until Stop
// has done the closing, which it still does from StopRequested.
void Engine::RequestStop()
{
    if (state_ != Running)
        return;
    if (DriverBridge::Device* device = pool_->GetCurrentDevice())
        device->RequestStop();
    state_ = StopRequested;
}

void Engine::Service()
{
    // Runs even without a device, so the disk reader's results reach the UI in that case too.
    diskReader_->ServiceUI();
    DriverBridge::Device* device = pool_->GetCurrentDevice();
    if (!device)
        return;
    device->Service();
    // True means the engine has just been stopped and the device closed, so its rate and block
    // size are no longer of interest.
    if (CheckDeviceHealth(*device))
        return;
    const checked_value<float> required = device->GetRequiredSampleRate();
    const bool rateChanged = required && !(required == deviceRate_);
    // The block size is compared only while the device runs; in other states a different value
    // does not trigger a rebuild.
    const bool blockChanged = device->GetState() == DriverBridge::Running && device->GetBlockSize() != blockSize_;
    if (!rateChanged && !blockChanged)
        return;
    // A callback that arrives while this lock is held puts out silence instead of waiting, so a
    // rebuild costs some blocks of sound but does not block the audio thread.
    Atomic::ScopedLock lock(major_);
    blockSize_ = device->GetBlockSize();
    if (rateChanged)
        deviceRate_ = required;
    if (deviceRate_)
        profiler_.SetSamplingRate(*deviceRate_);
    UpdateResampler();
}

// Dropouts the driver counted reach the profiler; a device that failed on its own
// (its server or card went away) is stopped, and the reason kept for the settings page.
bool Engine::CheckDeviceHealth(DriverBridge::Device& device)
{
    auto* health = dynamic_cast<DriverBridge::DeviceHealth*>(&device);
    if (!health)
        return false;
    const uint64_t dropouts = health->GetDropoutCount();
    // However far the count has moved, one dropout is flagged: going from 3 to 7 between two calls
    // gives a single mark.
    if (dropouts != seenDropouts_) {
        seenDropouts_ = dropouts;
        profiler_.FlagDropout();
    }
    if (state_ == Stopped)
        return false;
    const String failure = health->GetFailure();
    if (failure.IsEmpty())
        return false;
    // Kept through Stop, which does not touch it. The next successful Start clears it.
    deviceError_ = String("The audio device stopped: %1").Arg(failure);
    Stop();
    return true;
}

// Rebuilds the converters and the buffers that depend on block size or rates. The caller must hold
// the major lock, since the callback uses all of these.
void Engine::UpdateResampler()
{
    KvResampler::ResamplerEngine::Destroy(converter_);
    converter_ = nullptr;
    KvResampler::ResamplerEngine::Destroy(inputConverter_);
    inputConverter_ = nullptr;
    // Rates are compared as whole numbers, so 44100.0 and 44100.2 count as equal and need no
    // converter. An unset rate becomes 0 and also gives none.
    const uint32_t engineRate = engineRate_ ? IntegerRate(*engineRate_) : 0;
    const uint32_t deviceRate = deviceRate_ ? IntegerRate(*deviceRate_) : 0;
    if (engineRate != deviceRate && engineRate && deviceRate) {
        KvResampler::FilterParams params = KvResampler::GetDefaultFilterParams();
        if (shortConverterFilter_)
            params.HalfLength = 5;
        // The output side yields exactly one device block per call and takes a varying number of
        // engine frames. The input side is the reverse: it takes one device block and yields a
        // varying number.
        KvResampler::ResamplerEngine::Create(0, &converter_, engineRate, deviceRate, outputChannels_,
                                             KvResampler::FixedOutput, blockSize_, params);
        if (inputChannels_ > 0)
            KvResampler::ResamplerEngine::Create(0, &inputConverter_, deviceRate, engineRate, inputChannels_,
                                                 KvResampler::FixedInput, blockSize_, params);
    }
    converterOut_.Allocate(outputChannels_, blockSize_);
    // With a converter, a render can be longer than the device block: an engine at 96000 feeding
    // 512 frames to a device at 48000 needs about 1024.
    PrepareBuffers(converter_ ? converter_->GetMaxFramesPerCall() : blockSize_);
    if (inputConverter_) {
        // Room for the largest converted block on top of what the render has not taken yet.
        const uint32_t ringFrames = 2 * (maxRenderFrames_ + inputConverter_->GetMaxFramesPerCall());
        inputRing_.Allocate(inputChannels_, ringFrames);
        inputBlock_.Allocate(inputChannels_, inputConverter_->GetMaxFramesPerCall());
        // One block of silence ahead, so the render never waits for the converter.
        inputRingRead_ = 0;
        // Allocate has just zeroed the ring, so counting one render's worth as filled provides the
        // silence.
        inputRingFill_ = maxRenderFrames_;
    }
}

// The render buffers only grow here. A smaller block reuses them, so maxRenderFrames_ is an upper
// limit and not the current block size.
void Engine::PrepareBuffers(uint32_t maxFrames)
{
    if (!prepared_ || maxRenderFrames_ < maxFrames) {
        maxRenderFrames_ = maxFrames;
        prepared_ = true;
        // Reserved here so that ProcessTrack can collect that many mute runs without allocating in
        // the callback.
        muteRuns_.reserve(maxFrames + 2);
        BuildMuteRampCurves(engineRate_ ? *engineRate_ : 44100.0f, rampRising_, rampFalling_);
        for (auto& ramp : ramps_)
            ramp->Init(&rampRising_, &rampFalling_);
        AllocateChannelBuffers();
    }
}

void Engine::AllocateChannelBuffers()
{
    // Before the first PrepareBuffers there is no frame count to size by, so an early setter does
    // nothing here. PrepareBuffers calls this again once the count is known.
    if (!prepared_)
        return;
    trackScratch_.Allocate(outputChannels_, maxRenderFrames_);
    inputCopy_.Allocate(inputChannels_, maxRenderFrames_);
    renderOut_.Allocate(outputChannels_, maxRenderFrames_);
    spare_.Allocate(outputChannels_, maxRenderFrames_);
    mixBus_.Allocate(outputChannels_, maxRenderFrames_);
    temp_.Allocate(outputChannels_, maxRenderFrames_);
}

void Engine::SetSampleRate(double sampleRate)
{
    const auto rate = static_cast<float>(sampleRate);
    // An unchanged rate returns before StopFirst, so setting the same value again does not
    // interrupt playback.
    if (engineRate_ && *engineRate_ == rate)
        return;
    StopFirst();
    engineRate_ = rate;
}

void Engine::SetBufferSettings(checked_value<uint32_t> blockSize, checked_value<uint32_t> bufferCount)
{
    if (blockSize == requestedBlockSize_ && bufferCount == requestedBufferCount_)
        return;
    StopFirst();
    requestedBlockSize_ = blockSize;
    requestedBufferCount_ = bufferCount;
}

// An empty list restores the identity mapping. A list of the wrong length leaves the old routing
// in place, though the engine has been stopped by then.
void Engine::SetInputRouting(const std::vector<uint32_t>& routing)
{
    StopFirst();
    if (routing.empty())
        inputRouting_ = Identity(inputChannels_);
    else if (routing.size() == inputChannels_)
        inputRouting_ = routing;
}

void Engine::SetOutputsDisabled(bool disabled)
{
    StopFirst();
    outputsDisabled_ = disabled;
}

// Unlike the input side, the length of the list also sets the number of output channels: two
// entries make two outputs. A list longer than channelCount_ is ignored.
void Engine::SetOutputRouting(const std::vector<uint32_t>& routing)
{
    StopFirst();
    if (routing.empty()) {
        outputRouting_ = Identity(outputChannels_);
    } else if (routing.size() <= channelCount_) {
        outputRouting_ = routing;
        outputChannels_ = static_cast<uint32_t>(routing.size());
        AllocateChannelBuffers();
    }
}

void Engine::SetOutputChannelCount(uint32_t n)
{
    // Keeps the count between 2 and channelCount_: with 8 channels available, 1 becomes 2 and 12
    // becomes 8.
    const uint32_t count = n < 2 ? 2 : std::min(n, channelCount_);
    if (count == outputChannels_)
        return;
    StopFirst();
    outputChannels_ = count;
    outputRouting_ = Identity(count);
    for (EngineTrack& track : tracks_)
        track.channels = count;
    // Channels that remain keep their mute, and added ones start unmuted.
    channelMutes_.resize(count, false);
    AllocateChannelBuffers();
}

void Engine::SetInputChannelCount(uint32_t n)
{
    // A count above channelCount_ is ignored, not reduced to the limit as for outputs.
    if (n == inputChannels_ || n > channelCount_)
        return;
    StopFirst();
    inputChannels_ = n;
    if (inputRouting_.size() != n) {
        inputRouting_ = Identity(n);
        AllocateChannelBuffers();
    }
}

// Takes effect in RenderPlaying on the clip samples, ahead of the track's plugins. A plugin can
// therefore still put sound on a muted channel.
void Engine::SetChannelMute(uint32_t channel, bool muted)
{
    if (channel < channelMutes_.size())
        channelMutes_[channel] = muted;
}

void Engine::ClearChannelMutes()
{
    std::fill(channelMutes_.begin(), channelMutes_.end(), false);
}

void Engine::GetRecordStatus(checked_value<uint32_t>& first, checked_value<uint32_t>& second,
                             checked_value<uint32_t>& third)
{
    first = recordStatus_.values[0];
    second = recordStatus_.values[1];
    third = recordStatus_.values[2];
}

checked_value<uint32_t> Engine::GetTrackRecordStatus(uint32_t index)
{
    return index < RecordStatus::kEntries ? recordStatus_.entries[index] : checked_value<uint32_t>();
}

// The result says whether the value is settled. False means that a counted change is still
// pending, so the flag may be about to change.
bool Engine::GetPlaying(bool& playing)
{
    playing = playing_;
    return pendingPlayChanges_.load() == 0;
}

bool Engine::GetPlayPosition(uint64_t& position)
{
    position = playPosition_;
    return pendingPositionChanges_.load() == 0;
}

EngineAutomationEnvelope* Engine::GetTrackAutomation(uint32_t track)
{
    return track < kTrackCount ? envelopes_[track].get() : nullptr;
}

void Engine::ConfigureTestTone(uint32_t lengthA, const int16_t* sampleA, uint32_t lengthB, const int16_t* sampleB)
{
    testTone_.SetSamples(lengthA, sampleA, lengthB, sampleB);
}

void Engine::SetTestToneOn(bool on)
{
    // Only a real change sets an edge, and RenderBlock consumes it. The stop edge makes it render
    // the tone for one more block after testToneOn_ has gone false.
    if (on != testToneOn_) {
        if (on)
            testToneStartEdge_ = true;
        else
            testToneStopEdge_ = true;
    }
    testToneOn_ = on;
}

void Engine::SetTestToneSignal(uint32_t kind, float levelDb, float frequency)
{
    testTone_.SetSignal(kind, levelDb, frequency);
}

// The device takes a plain function pointer, so the engine comes back through the user argument
// that Start passed to Open.
int Engine::AudioCallback(void* user, uint32_t frames, float** inputs, float** outputs, uint32_t timeStamp,
                          bool firstBlock)
{
    static_cast<Engine*>(user)->ProcessAudio(frames, inputs, outputs, timeStamp, firstBlock);
    return 0;
}

void Engine::SilenceOutputs(uint32_t frames, float** outputs)
{
    if (outputsDisabled_ || !outputs)
        return;
    for (uint32_t c = 0; c < outputChannels_; ++c)
        if (outputs[c])
            std::memset(outputs[c], 0, sizeof(float) * frames);
}

void Engine::CopyOut(uint32_t frames, float* const* source, float** outputs, uint32_t sourceOffset,
                     uint32_t destinationOffset)
{
    if (outputsDisabled_ || !outputs)
        return;
    for (uint32_t c = 0; c < outputChannels_; ++c) {
        if (!outputs[c])
            continue;
        const float* from = source[c] + sourceOffset;
        float* to = outputs[c] + destinationOffset;
        // Limits each sample to full scale, so 1.3 leaves as 1.0. The output recorder reads the
        // same device buffers afterwards and stores the limited samples.
        for (uint32_t i = 0; i < frames; ++i)
            to[i] = std::clamp(from[i], -1.0f, 1.0f);
    }
}

void Engine::ProcessAudio(uint32_t frames, float** inputs, float** outputs, uint32_t timeStamp, bool firstBlock)
{
    profiler_.StartBuffer(frames);
    Util::DenormalGuard denormals;
    if (frames == 0) {
        profiler_.EndBuffer();
        return;
    }
    // Taken before any work, so that PushPlayHead can measure how long the first block took.
    const uint32_t tick = Platform::Os::TickCountMs();
    // Only tries the lock: the audio thread must not wait for the UI, and a block that can't get
    // it is silence.
    Atomic::ScopedLock major(major_, Atomic::ScopedLock::Try);
    if (major.IsHeld()) {
        if (std::this_thread::get_id() != audioThread_) {
            audioThread_ = std::this_thread::get_id();
            audioThreadId_ = Platform::Os::CurrentThreadId();
        }
        // The id is stored before the flag and cleared after it, so a thread that sees the mark
        // active also finds the id of the thread it belongs to.
        audioMark_.threadId.store(audioThreadId_);
        audioMark_.active.store(true);
        if (host_ && host_->TryBeginProcessing()) {
            // Queued commands take effect before rendering starts, so the block doesn't see a
            // state that changes halfway.
            uiPipe_->Suspend(audioThreadId_);
            diskPipe_->Suspend(audioThreadId_);
            if (converter_)
                RenderConverted(frames, inputs, outputs, timeStamp, tick, firstBlock);
            else
                RenderDirect(frames, inputs, outputs, timeStamp, tick, firstBlock);
            // The device outputs run at the device rate when a converter sits between.
            if (!outputsDisabled_)
                outputRecorder_->Push(frames, outputChannels_,
                                      static_cast<uint32_t>(std::lround(converter_ && deviceRate_ ? *deviceRate_
                                                                        : engineRate_             ? *engineRate_
                                                                                                  : 44100.0f)),
                                      outputs);
            host_->EndProcessing();
        } else {
            SilenceOutputs(frames, outputs);
        }
        audioMark_.active.store(false);
        audioMark_.threadId.store(0);
    } else {
        SilenceOutputs(frames, outputs);
    }
    profiler_.EndBuffer();
}

// A device block larger than the render buffers (the device changed its size before
// the next service) renders in pieces the buffers hold.
void Engine::RenderDirect(uint32_t frames, float** inputs, float** outputs, uint32_t timeStamp, uint32_t tick,
                          bool firstBlock)
{
    // Pointers for the inputs of one piece; the device never has more than the channel count.
    std::array<float*, kMaxChannels> pieceInputs {};
    uint32_t done = 0;
    while (done < frames) {
        // With buffers for 512 frames, a block of 1200 is rendered as 512, 512 and 176.
        const uint32_t piece = std::min(frames - done, maxRenderFrames_);
        // Buffers that were never prepared give a piece of 0, which would keep the loop going
        // forever.
        if (piece == 0)
            return;
        float* const* pieceIn = nullptr;
        if (inputChannels_ > 0 && inputs) {
            // A missing channel stays null instead of becoming a null pointer plus an offset;
            // RenderBlock turns it into silence.
            for (uint32_t c = 0; c < inputChannels_; ++c)
                pieceInputs[c] = inputs[c] ? inputs[c] + done : nullptr;
            pieceIn = pieceInputs.data();
        }
        // The first-block mark goes to the first piece only, since PushPlayHead adds the elapsed
        // time to the time stamp for it.
        RenderBlock(piece, pieceIn, timeStamp, tick, firstBlock && done == 0);
        CopyOut(piece, renderOut_.pointers.data(), outputs, 0, done);
        done += piece;
    }
}

void Engine::RenderConverted(uint32_t frames, float** inputs, float** outputs, uint32_t timeStamp, uint32_t tick,
                             bool firstBlock)
{
    // The converter decides how many engine frames its next call consumes, and exactly that many
    // are rendered before Process is called.
    const uint32_t renderFrames = converter_->GetFramesForCall(0);
    // The converters are built for one device block size: any other waits for the service.
    if (frames != blockSize_ || renderFrames > maxRenderFrames_) {
        SilenceOutputs(frames, outputs);
        return;
    }
    float* const* renderIn = nullptr;
    std::array<float*, kMaxChannels> ringIn {};
    if (inputConverter_ && inputs && inputChannels_ > 0) {
        const uint32_t ringFrames = static_cast<uint32_t>(inputRing_.samples.size() / inputChannels_);
        // Asked before Process runs, because the number of frames can differ from one call to the
        // next.
        const uint32_t produced = inputConverter_->GetFramesForCall(0);
        inputConverter_->Process(inputs, inputBlock_.pointers.data());
        // Compact what is left to the ring's start, then append the new frames.
        if (inputRingRead_ + inputRingFill_ + produced > ringFrames) {
            // The old and new places can overlap, which memmove allows and memcpy does not.
            for (uint32_t c = 0; c < inputChannels_; ++c)
                std::memmove(inputRing_.pointers[c], inputRing_.pointers[c] + inputRingRead_,
                             sizeof(float) * inputRingFill_);
            inputRingRead_ = 0;
        }
        const uint32_t room = ringFrames - inputRingRead_ - inputRingFill_;
        // Frames that do not fit are dropped, so the ring is not overrun when the render takes
        // less than arrives.
        const uint32_t appended = std::min(produced, room);
        for (uint32_t c = 0; c < inputChannels_; ++c)
            std::memcpy(inputRing_.pointers[c] + inputRingRead_ + inputRingFill_, inputBlock_.pointers[c],
                        sizeof(float) * appended);
        inputRingFill_ += appended;
        // With too few frames waiting, nothing is taken and renderIn stays null. RenderBlock then
        // works with silent input while the ring fills up.
        if (inputRingFill_ >= renderFrames) {
            for (uint32_t c = 0; c < inputChannels_; ++c)
                ringIn[c] = inputRing_.pointers[c] + inputRingRead_;
            renderIn = ringIn.data();
            inputRingRead_ += renderFrames;
            inputRingFill_ -= renderFrames;
        }
    }
    RenderBlock(renderFrames, renderIn, timeStamp, tick, firstBlock);
    converter_->Process(renderOut_.pointers.data(), converterOut_.pointers.data());
    CopyOut(frames, converterOut_.pointers.data(), outputs, 0, 0);
}

// Visits the chains first, then the tracks, including bypassed entries. Bypassed plugins therefore
// still receive transport updates, flushes and resets.
template <typename F> void Engine::ForEachPlugin(F&& f)
{
    for (auto& chain : chains_)
        for (PluginEntry& entry : chain)
            f(entry);
    for (EngineTrack& track : tracks_)
        for (PluginEntry& entry : track.plugins)
            f(entry);
}

TransportInfo Engine::MakeTransportInfo() const
{
    TransportInfo info;
    info.playing = playing_ ? 1 : 0;
    // While stopped, plugins are told the cursor position, or 0 if there is none; while playing,
    // the play position.
    info.position = playing_ ? playPosition_ : (cursorPosition_ ? *cursorPosition_ : 0);
    info.tempo = tempo_;
    return info;
}

void Engine::PushTransport(const TransportInfo& info)
{
    ForEachPlugin([&](PluginEntry& entry) { entry.plugin->SetTransportInfo(info); });
}

void Engine::FlushPluginCommands()
{
    // Each plugin gets one call with no frames and no buffers per block, ahead of any audio.
    // Implementations must accept the null pointer.
    ForEachPlugin([](PluginEntry& entry) { entry.plugin->Process(0, 0, nullptr); });
}

// Pass counted as true only for a change that was added to pendingPlayChanges_ beforehand. The
// stop that RenderBlock makes on its own passes false, or the counter would drop below the real
// number of requests.
void Engine::SetPlaying(bool playing, bool counted)
{
    const bool changed = playing != playing_;
    playing_ = playing;
    if (counted)
        pendingPlayChanges_.fetch_sub(1);
    if (changed) {
        PushTransport(MakeTransportInfo());
        // The realtime buffers hold frames for the old state: their producer refills them.
        for (ClipSlot& slot : clipSlots_)
            if (slot.used && slot.realtime && slot.realtimeBuffers)
                slot.realtimeBuffers->refill.store(true, std::memory_order_release);
        // Ends the record block at every change, so one block does not join input from before and
        // after a stop.
        CloseRecordBlock();
    }
}

void Engine::ArmSlot(uint32_t slot, bool armed)
{
    // The count moves only on a real change, so arming a slot twice counts once.
    if (slotArmed_[slot] != armed)
        armed ? ++armedSlots_ : --armedSlots_;
    slotArmed_[slot] = armed;
}

bool Engine::SlotRecording(uint32_t slot) const
{
    // A slot can be armed before its clip arrives: it records nothing yet.
    return slotArmed_[slot] && clipSlots_[slot].used;
}

bool Engine::AnySlotArmed() const
{
    // The count is a quick way out for the usual case. The loop is still needed, since an armed
    // slot without a clip must not count.
    if (armedSlots_ == 0)
        return false;
    for (uint32_t slot = 0; slot < kClipSlotCount; ++slot)
        if (SlotRecording(slot))
            return true;
    return false;
}

// Renders one block into renderOut_, adding to it stage by stage: tracks when playing, chain 1,
// monitored input when stopped, the mix bus, then the output chains. Transport changes come last,
// because the stages read playPosition_ as the start of the block.
void Engine::RenderBlock(uint32_t frames, float* const* inputs, uint32_t timeStamp, uint32_t tickAtStart,
                         bool firstBlock)
{
    if (frames == 0 || !prepared_ || frames > maxRenderFrames_)
        return;
    const bool haveInputs = inputChannels_ > 0 && inputs;
    // The input is copied because the chains in RenderStopped process it in place and must not
    // write into the caller's buffers. Channels without a pointer become silence.
    if (haveInputs)
        for (uint32_t c = 0; c < inputChannels_; ++c)
            if (inputs[c])
                std::memcpy(inputCopy_.pointers[c], inputs[c], sizeof(float) * frames);
            else
                std::memset(inputCopy_.pointers[c], 0, sizeof(float) * frames);
    else
        inputCopy_.Zero(frames);
    // Both are taken before anything can change them, so the history record can tell where the
    // block began and whether playback ended in it.
    const bool wasPlaying = playing_;
    const uint64_t startPosition = playPosition_;
    clipEvents_.clear();
    const TransportInfo info = MakeTransportInfo();
    PushTransport(info);
    FlushPluginCommands();
    mixBus_.Zero(frames);
    renderOut_.Zero(frames);
    // The tone replaces the whole render: no clips, chains, recording or history, and the play
    // position does not move.
    if (testToneOn_ || testToneStopEdge_) {
        // Read before the edge is cleared below, since Render still needs to know that this is the
        // first block.
        const bool fadeIn = testToneStartEdge_;
        if (testToneStartEdge_) {
            testToneStartEdge_ = false;
            testTone_.Restart();
        }
        testTone_.Render(engineRate_ ? *engineRate_ : 44100.0f, outputChannels_, frames, renderOut_.pointers.data(),
                         fadeIn, testToneStopEdge_);
        testToneStopEdge_ = false;
        return;
    }
    // Both checks come ahead of the test below, which reads the two wait flags.
    CheckStartWait();
    CheckReadAheadWait();
    // Input is recorded only while the transport moves: a held transport would
    // write every block over the same position.
    const bool advancing = playing_ && !startWait_ && !readAheadWait_;
    if (advancing && haveInputs)
        RecordInput(frames);
    TransportResult result;
    if (advancing)
        result = RenderPlaying(frames, info);
    RunDirect(chains_[1], frames, outputChannels_, renderOut_.pointers.data());
    if (!playing_)
        RenderStopped(frames, info);
    RunBusChain(frames, info);
    RunOutputChains(frames);
    // Moved only now, since ProcessChain and ProcessTrack work out loop, stop and mute positions
    // from the old value.
    if (result.apply)
        playPosition_ = result.position;
    if (result.stopReached)
        SetPlaying(false, false);
    PushPlayHead(frames, timeStamp, tickAtStart, firstBlock, result, wasPlaying, startPosition);
    PublishReadPosition();
}

Engine::TransportResult Engine::RenderPlaying(uint32_t frames, const TransportInfo& info)
{
    // The loop end is the last frame inside the loop, so equal start and end make a loop of one
    // frame. An end before the start means no loop.
    const bool loopActive = loopEnd_ >= loopStart_;
    uint32_t shortMark = frames;
    for (EngineTrack& track : tracks_) {
        if (track.hidden)
            continue;
        trackScratch_.Zero(frames);
        float* const* scratch = trackScratch_.pointers.data();
        const uint32_t done = ReadTrackClips(track, frames, scratch, shortMark);
        const uint32_t channels = std::min<uint32_t>(track.channels, outputChannels_);
        // Muted channels are cleared before ProcessTrack, so neither the plugins nor the bus send
        // receive their clip samples.
        for (uint32_t c = 0; c < channels; ++c)
            if (c < channelMutes_.size() && channelMutes_[c])
                std::fill(scratch[c], scratch[c] + frames, 0.0f);
        ProcessTrack(track, info, done, scratch, false);
        // A mono track goes to the first two outputs, each at full level.
        if (track.channels == 1) {
            AddChannels(frames, scratch, 1, renderOut_.pointers.data(), std::min(outputChannels_, 2u));
        } else {
            for (uint32_t c = 0; c < channels; ++c)
                for (uint32_t i = 0; i < frames; ++i)
                    renderOut_.pointers[c][i] += scratch[c][i];
        }
    }
    TransportResult result;
    result.advanced = shortMark;
    uint64_t g = playPosition_ + shortMark;
    // With the setting on, a cursor beyond the loop keeps playback from jumping back. For a loop
    // ending at 999, a cursor at 1001 suppresses the loop, while one at 1000 does not.
    const bool suppressed = cursorAwareLooping_ && loopActive && cursorPosition_ && loopEnd_ + 1 < *cursorPosition_;
    // For a loop from 100 to 199, starting at 190 and moving 32 frames reaches 222. That is 22
    // frames past the first jump, so the position becomes 122. The remainder handles loops shorter
    // than the block.
    if (!loopActive || g <= loopEnd_ || suppressed)
        result.loop = false;
    else
        g = loopStart_ + ((g - loopEnd_ - 1) % (loopEnd_ - loopStart_ + 1));
    // Tested on the position after the loop jump. With a stop at 1000 and 32 frames leading to
    // 1010, the position is held at 1000 and 22 frames count as advanced. The minimum keeps the
    // count from going below 0 when playback began beyond the stop.
    if (stopPosition_ && g >= *stopPosition_) {
        result.position = *stopPosition_;
        result.stopReached = true;
        // The frames past the stop were silenced, not played.
        result.advanced -= std::min<uint64_t>(result.advanced, g - *stopPosition_);
    } else {
        result.position = g;
    }
    result.apply = true;
    return result;
}

// Runs the plugins in place, without splitting at loop or stop and without a latency shift. They
// use the transport that RenderBlock pushed at the start of the block.
void Engine::RunDirect(std::vector<PluginEntry>& list, uint32_t frames, uint32_t channels, float* const* buffers)
{
    for (PluginEntry& entry : list) {
        if (entry.bypassed)
            continue;
        // A mono plugin on a stereo buffer gets the average of both sides, and its result is
        // copied to the second channel. Other widths are passed on unchanged.
        if (channels == 2 && entry.plugin->GetChannelCount() == 1) {
            for (uint32_t i = 0; i < frames; ++i)
                buffers[0][i] = (buffers[0][i] + buffers[1][i]) * 0.5f;
            entry.plugin->Process(frames, 1, const_cast<float**>(buffers));
            std::memcpy(buffers[1], buffers[0], sizeof(float) * frames);
        } else {
            entry.plugin->Process(frames, channels, const_cast<float**>(buffers));
        }
    }
}

// Monitoring while the transport is stopped. Chains 2 and 4 change inputCopy_ in place, so the
// tracks below hear the input already processed.
void Engine::RenderStopped(uint32_t frames, const TransportInfo& info)
{
    const uint32_t inputs = std::min(inputChannels_, 2u);
    if (inputChannels_ > 0)
        RunDirect(chains_[2], frames, inputs, inputCopy_.pointers.data());
    if ((recordArmed_ || AnySlotArmed()) && inputChannels_ > 0)
        RunDirect(chains_[4], frames, inputs, inputCopy_.pointers.data());
    for (EngineTrack& track : tracks_) {
        if (recordArmed_) {
            if (track.hidden)
                continue;
            bool monitored = track.monitor;
            // A track also counts as monitored when one of its slots is armed and has a clip.
            for (uint32_t slot : track.clipSlots)
                monitored = monitored || SlotRecording(slot);
            if (!monitored)
                continue;
            // Without plugins the input goes straight to the output, which also leaves out the
            // track's bus send.
            if (track.plugins.empty()) {
                AddChannels(frames, inputCopy_.pointers.data(), inputChannels_, renderOut_.pointers.data(),
                            outputChannels_);
                continue;
            }
            CopyChannels(frames, inputCopy_.pointers.data(), inputChannels_, trackScratch_.pointers.data(),
                         track.channels);
        } else {
            if (!track.monitor || track.plugins.empty())
                continue;
            // With recording not armed, the plugins get silence instead of the input, so what they
            // produce on their own can still be heard.
            trackScratch_.Zero(frames);
        }
        ProcessTrack(track, info, frames, trackScratch_.pointers.data(), false);
        AddChannels(frames, trackScratch_.pointers.data(), track.channels, renderOut_.pointers.data(), outputChannels_);
    }
}

// Runs after the tracks, whose sends ProcessTrack has collected in mixBus_. The processed bus is
// then added to the output with its own gain.
void Engine::RunBusChain(uint32_t frames, const TransportInfo& info)
{
    if (!mixBusEnabled_ || mixBus_.samples.size() < static_cast<std::size_t>(frames) * outputChannels_)
        return;
    ProcessChain(chains_[3], info, frames, outputChannels_, channelCount_, mixBus_.pointers.data(), false);
    MixChannels(true, frames, outputChannels_, mixBus_.pointers.data(), outputChannels_, renderOut_.pointers.data(),
                mixBusGain_);
}

void Engine::RunOutputChains(uint32_t frames)
{
    RunDirect(chains_[0], frames, outputChannels_, renderOut_.pointers.data());
    // Chain 4 works on the input in RenderStopped or on the output here, but not on both in one
    // block. The conditions of the two places must be kept in step.
    if ((!recordArmed_ || playing_) && !AnySlotArmed())
        RunDirect(chains_[4], frames, std::min(outputChannels_, 2u), renderOut_.pointers.data());
}

// Runs a list of plugins in place over f frames of c channels, where m limits how many channels a
// plugin may need. A block that crosses the loop end or the stop position is split, so that each
// call covers one unbroken stretch of the timeline.
void Engine::ProcessChain(std::vector<PluginEntry>& list, const TransportInfo& info, uint32_t f, uint32_t c, uint32_t m,
                          float* const* buffers, bool loopSplit)
{
    float** b = const_cast<float**>(buffers);
    int64_t latency = 0;
    const uint64_t position = playPosition_;
    for (PluginEntry& entry : list) {
        if (entry.bypassed)
            continue;
        const uint32_t n = entry.plugin->GetChannelCount();
        // Only mono and stereo are handled. A plugin of another width ends the whole chain, so
        // those after it do not run either.
        if ((n != 1 && n != 2) || (c != 1 && c != 2) || m < n)
            return;
        // A stereo plugin on a mono buffer uses the second channel as working room, so the buffers
        // must have two channels even when c is 1.
        if (c == 1 && n == 2)
            std::memcpy(b[1], b[0], sizeof(float) * f);
        else if (c == 2 && n == 1)
            for (uint32_t i = 0; i < f; ++i)
                b[0][i] = (b[0][i] + b[1][i]) * 0.5f;
        // With no frames, first lies after last. The range is then empty, and neither the loop end
        // nor the stop can fall in it.
        const uint64_t first = f ? position : position + 1;
        const uint64_t last = f ? position + f - 1 : position;
        uint64_t split = 0;
        bool wrap = false;
        if (loopSplit || (playing_ && !startWait_ && !readAheadWait_)) {
            const bool loopFound = loopEnd_ >= loopStart_ && loopEnd_ >= first && loopEnd_ <= last;
            if (loopFound) {
                // The loop end is still played, hence the added 1: a block from 190 with the end
                // at 199 splits after 10 frames.
                split = loopEnd_ - first + 1;
                wrap = true;
            }
            // A stop before the loop end wins. The stop frame itself is not played, so a block
            // from 190 with the stop at 195 splits after 5 frames, and nothing is processed beyond
            // them.
            if (stopPosition_ && *stopPosition_ >= first && *stopPosition_ <= last &&
                (!loopFound || *stopPosition_ < loopEnd_)) {
                split = *stopPosition_ - first;
                wrap = false;
            }
        }
        TransportInfo shifted = info;
        // Plugins ahead in the chain delay the sound, so this one is told an earlier position. At
        // position 100 with a delay of 256 the result is -156, which travels as an unsigned
        // number; ElementPlugin casts it back to a signed one.
        if (info.position)
            shifted.position = static_cast<uint64_t>(static_cast<int64_t>(*info.position) - latency);
        // A split at 0 or at the block's end leaves a single stretch, which the plain call below
        // handles.
        if (split > 0 && split < f) {
            const auto s = static_cast<uint32_t>(split);
            entry.plugin->SetTransportInfo(shifted);
            entry.plugin->Process(s, n, b);
            if (wrap) {
                TransportInfo wrapped = info;
                // The second stretch starts over at the loop start, again shifted by the delay so
                // far.
                wrapped.position = static_cast<uint64_t>(static_cast<int64_t>(loopStart_) - latency);
                entry.plugin->SetTransportInfo(wrapped);
                std::array<float*, 2> advanced {b[0] + s, n > 1 ? b[1] + s : nullptr};
                entry.plugin->Process(f - s, n, advanced.data());
            }
        } else {
            entry.plugin->SetTransportInfo(shifted);
            entry.plugin->Process(f, n, b);
        }
        if (c == 1 && n == 2)
            for (uint32_t i = 0; i < f; ++i)
                b[0][i] = (b[0][i] + b[1][i]) * 0.5f;
        else if (c == 2 && n == 1)
            std::memcpy(b[1], b[0], sizeof(float) * f);
        // Added after the plugin has run, so it affects only those behind it. Bypassed plugins add
        // nothing.
        latency += entry.plugin->GetLatency();
    }
}

void Engine::ProcessTrack(EngineTrack& track, const TransportInfo& info, uint32_t frames, float* const* buffers,
                          bool forced)
{
    ProcessChain(track.plugins, info, frames, track.channels, channelCount_, buffers, forced);
    // The send is taken after the plugins but before the mute envelope, so a muted stretch still
    // reaches the bus.
    if (track.busSend && mixBus_.samples.size() >= static_cast<std::size_t>(frames) * outputChannels_)
        MixChannels(true, frames, track.channels, buffers, outputChannels_, mixBus_.pointers.data(), track.busGain);
    if (track.envelope->IsInactive() || !(playing_ || forced))
        return;
    // The envelope is set to the block's start each time, so it follows loop jumps and moved
    // positions.
    track.envelope->Seek(playPosition_);
    muteRuns_.clear();
    track.envelope->Render(frames, muteRuns_);
    std::array<float*, kMaxChannels> segment {};
    const uint32_t channels = std::min<uint32_t>(track.channels, kMaxChannels);
    for (std::size_t r = 0; r < muteRuns_.size(); ++r) {
        const auto begin = static_cast<uint32_t>(muteRuns_[r].offset);
        // Each run lasts until the next one starts, and the last until the block ends. Runs at 0
        // and 200 in a block of 512 cover 0 to 200 and 200 to 512.
        const uint32_t end = r + 1 < muteRuns_.size() ? static_cast<uint32_t>(muteRuns_[r + 1].offset) : frames;
        // Set before the length test, so a run without frames still changes the ramp's state.
        track.ramp->SetMuted(muteRuns_[r].muted);
        if (end <= begin)
            continue;
        for (uint32_t c = 0; c < channels; ++c)
            segment[c] = buffers[c] + begin;
        track.ramp->Apply(channels, end - begin, segment.data());
    }
}

// Replaces the destination. Stereo to mono takes the average; pairs other than equal counts, 1 to
// 2 and 2 to 1 leave the destination as it was.
void Engine::CopyChannels(uint32_t frames, float* const* source, uint32_t s, float* const* destination, uint32_t d)
{
    if (s == d) {
        for (uint32_t c = 0; c < s; ++c)
            std::memcpy(destination[c], source[c], sizeof(float) * frames);
    } else if (s == 1 && d == 2) {
        std::memcpy(destination[0], source[0], sizeof(float) * frames);
        std::memcpy(destination[1], source[0], sizeof(float) * frames);
    } else if (s == 2 && d == 1) {
        for (uint32_t i = 0; i < frames; ++i)
            destination[0][i] = (source[0][i] + source[1][i]) * 0.5f;
    }
}

// Like CopyChannels but adding, and stereo to mono is a plain sum here: 0.25 on both sides adds
// 0.5, where CopyChannels would give 0.25.
void Engine::AddChannels(uint32_t frames, float* const* source, uint32_t s, float* const* destination, uint32_t d)
{
    if (s == d) {
        for (uint32_t c = 0; c < s; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                destination[c][i] += source[c][i];
    } else if (s == 1 && d == 2) {
        for (uint32_t i = 0; i < frames; ++i) {
            destination[0][i] += source[0][i];
            destination[1][i] += source[0][i];
        }
    } else if (s == 2 && d == 1) {
        for (uint32_t i = 0; i < frames; ++i)
            destination[0][i] += source[0][i] + source[1][i];
    }
}

// Mixes with a gain, either adding or replacing. Handles equal counts, one channel to many and
// many to one; a pair such as 2 to 4 leaves the destination untouched.
void Engine::MixChannels(bool add, uint32_t frames, uint32_t s, float* const* source, uint32_t d,
                         float* const* destination, float gain)
{
    if (s > channelCount_ || d > channelCount_ || temp_.samples.size() < frames)
        return;
    if (s == d) {
        for (uint32_t c = 0; c < s; ++c)
            for (uint32_t i = 0; i < frames; ++i) {
                const float v = gain == 1.0f ? source[c][i] : source[c][i] * gain;
                destination[c][i] = add ? destination[c][i] + v : v;
            }
    } else if (s == 1 && s < d) {
        for (uint32_t c = 0; c < d; ++c)
            for (uint32_t i = 0; i < frames; ++i) {
                const float v = source[0][i] * gain;
                destination[c][i] = add ? destination[c][i] + v : v;
            }
    } else if (d == 1 && d < s) {
        if (!add)
            std::memset(destination[0], 0, sizeof(float) * frames);
        // The gain is shared among the sources, so the result is their average: a gain of 0.5 over
        // two channels gives each 0.25.
        const float g = gain / static_cast<float>(s);
        for (uint32_t c = 0; c < s; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                destination[0][i] += source[c][i] * g;
    }
}

void Engine::PushPlayHead(uint32_t frames, uint32_t timeStamp, uint32_t tickAtStart, bool firstBlock,
                          const TransportResult& result, bool wasPlaying, uint64_t startPosition)
{
    PlayHeadRecord record;
    record.frames = frames;
    // For the first block, the time spent since the callback began is added, so the stamp fits the
    // moment when the audio is ready.
    record.timeStamp = timeStamp + (firstBlock ? Platform::Os::TickCountMs() - tickAtStart : 0u);
    if (result.loop) {
        record.loopStart = loopStart_;
        record.loopEnd = loopEnd_;
    }
    // A missing stop is stored as 0. The flag in the next field tells it from a real stop at
    // position 0.
    record.stopPosition = stopPosition_ ? *stopPosition_ : 0;
    record.stopPositionSet = stopPosition_ ? 1 : 0;
    record.wasPlaying = wasPlaying ? 1 : 0;
    record.startPosition = startPosition;
    record.endPosition = result.stopReached ? result.position : playPosition_;
    record.framesAdvanced = result.advanced;
    record.stoppedAtStop = wasPlaying && !playing_ ? 1 : 0;
    record.waitingForReadAhead = readAheadWait_ ? 1 : 0;
    // Events beyond the record's fixed room are left out.
    for (std::size_t i = 0; i < clipEvents_.size() && i < record.clipEvents.size(); ++i)
        record.clipEvents[i] = clipEvents_[i];
    history_.Push(record);
}

// On success the engine takes over the plugin and deletes it if it is still listed at the end. On
// false the list is unchanged and the plugin stays with the caller.
bool Engine::InsertChainPlugin(Plugin* plugin, uint32_t position, bool bypassed, int32_t chain)
{
    if (chain < 0 || chain >= static_cast<int32_t>(kChainCount))
        return false;
    auto& list = chains_[static_cast<std::size_t>(chain)];
    // A position equal to the size appends. The capacity test keeps the list within the room
    // reserved by the constructor, so the insert does not allocate.
    if (list.size() >= kChainCapacity[static_cast<std::size_t>(chain)] || position > list.size())
        return false;
    list.insert(list.begin() + position, PluginEntry {plugin, bypassed});
    return true;
}

bool Engine::InsertTrackPlugin(uint32_t track, Plugin* plugin, uint32_t position, bool bypassed)
{
    if (track >= kTrackCount)
        return false;
    auto& list = tracks_[track].plugins;
    if (list.size() >= kTrackPlugins || position > list.size())
        return false;
    list.insert(list.begin() + position, PluginEntry {plugin, bypassed});
    return true;
}

namespace {

// Pointer and position must both match, so a request made before the list shifted removes nothing.
// The plugin itself is not deleted.
bool RemoveAt(std::vector<PluginEntry>& list, Plugin* plugin, uint32_t position)
{
    if (position >= list.size() || list[position].plugin != plugin)
        return false;
    list.erase(list.begin() + position);
    return true;
}

// Same double match as RemoveAt. The pointer returned is good only until the list changes.
PluginEntry* EntryAt(std::vector<PluginEntry>& list, Plugin* plugin, uint32_t position)
{
    if (position >= list.size() || list[position].plugin != plugin)
        return nullptr;
    return &list[position];
}

} // namespace

// True hands the plugin back to the caller, who must then dispose of it.
bool Engine::RemoveChainPlugin(Plugin* plugin, uint32_t position, int32_t chain)
{
    if (chain < 0 || chain >= static_cast<int32_t>(kChainCount))
        return false;
    return RemoveAt(chains_[static_cast<std::size_t>(chain)], plugin, position);
}

bool Engine::RemoveTrackPlugin(uint32_t track, Plugin* plugin, uint32_t position)
{
    return track < kTrackCount && RemoveAt(tracks_[track].plugins, plugin, position);
}

void Engine::SetChainPluginBypass(Plugin* plugin, uint32_t position, bool bypassed, int32_t chain)
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (chain < 0 || chain >= static_cast<int32_t>(kChainCount) ||
        position >= kChainCapacity[static_cast<std::size_t>(chain)])
        return;
    if (PluginEntry* entry = EntryAt(chains_[static_cast<std::size_t>(chain)], plugin, position))
        entry->bypassed = bypassed;
}

void Engine::SetTrackPluginBypass(uint32_t track, Plugin* plugin, uint32_t position, bool bypassed)
{
    if (track >= kTrackCount)
        return;
    if (PluginEntry* entry = EntryAt(tracks_[track].plugins, plugin, position))
        entry->bypassed = bypassed;
}

void Engine::ResetChainPlugin(Plugin* plugin, uint32_t position, int32_t chain)
{
    if (chain < 0 || chain >= static_cast<int32_t>(kChainCount))
        return;
    // A bypassed plugin is reset as well; the flag is not looked at.
    if (PluginEntry* entry = EntryAt(chains_[static_cast<std::size_t>(chain)], plugin, position))
        entry->plugin->Reset();
}

void Engine::ResetTrackPlugin(uint32_t track, Plugin* plugin, uint32_t position)
{
    if (track >= kTrackCount)
        return;
    if (PluginEntry* entry = EntryAt(tracks_[track].plugins, plugin, position))
        entry->plugin->Reset();
}

void Engine::ResetAllPlugins()
{
    ForEachPlugin([](PluginEntry& entry) { entry.plugin->Reset(); });
}

} // namespace Velmar
