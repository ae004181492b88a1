/*
 * Plays and records through PCM streams with a thread of its own that reads input, calls the
 * engine and writes output. Open negotiates a format per direction and sizes the buffers, Start
 * launches the thread, and Run loops until it is aborted, finishes a requested stop or loses the
 * device. Samples are interleaved in the streams but separate per channel for the callback, which
 * gets the same pointers for input and output. The abort flag doubles as the permission to start:
 * it is true whenever no thread is meant to run.
 */
#include "standalone/devices/mme/DeviceMME.h"

#include "standalone/devices/TickCount.h"
#include "standalone/devices/asio/SampleConverter.h"

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace Velmar::DriverBridge::MME {
namespace {

using Platform::Audio::PcmWidth;

int32_t SampleTypeOf(PcmWidth width)
{
    // These are the little-endian types; a width other than the first two is treated as 16 bits.
    return width == PcmWidth::S32 ? ASIO::Int32LSB : width == PcmWidth::S24Packed ? ASIO::Int24LSB : ASIO::Int16LSB;
}

String ResultText(const char* format, int error)
{
    // Errors arrive negative, so the sign is dropped before the number goes into the callers' "0x"
    // text: -22 appears as 16 in hexadecimal.
    return String(format).ArgUInt(static_cast<unsigned>(error < 0 ? -error : error), 16);
}

} // namespace

DeviceMME::DeviceMME(std::string input, std::string output, std::shared_ptr<Platform::Audio::PcmBackend> backend)
    : inputName_(std::move(input)), outputName_(std::move(output)), backend_(std::move(backend)),
      lock_("DeviceMME Critical Section")
{
}

DeviceMME::~DeviceMME()
{
    // Close refuses a running device, so Stop has to come first.
    Stop();
    Close();
}

// Widths from the widest; a refused format (-EINVAL) moves on to the alternatives,
// any other answer to the next width.
DeviceMME::Negotiated DeviceMME::OpenDirection(const std::string& name, bool capture, uint32_t channels, float rate,
                                               checked_value<float> a1, checked_value<float> a2)
{
    Negotiated result;
    for (PcmWidth width : {PcmWidth::S32, PcmWidth::S24Packed, PcmWidth::S16}) {
        // With 44100 and an alternative of 48000, both are tried at 32 bits before 24 bits are
        // considered, so a wider format wins over the preferred rate.
        for (checked_value<float> candidate : {checked_value<float>(rate), a1, a2}) {
            if (!candidate)
                continue;
            int error = 0;
            auto stream = backend_->Open(name, capture, channels, static_cast<uint32_t>(*candidate), width, blockSize_,
                                         capture ? inputBuffers_ : outputBuffers_, error);
            if (stream) {
                result.stream = std::move(stream);
                result.width = width;
                result.rate = *candidate;
                return result;
            }
            // Overwritten by each attempt: when nothing opens, the caller reports the last
            // refusal.
            result.error = error;
            if (error != -EINVAL)
                break;
        }
    }
    return result;
}

uint32_t DeviceMME::Open(AudioCallback callback, void* user, float sampleRate, checked_value<float> firstAlternative,
                         checked_value<float> secondAlternative, const std::vector<uint32_t>& inputs,
                         const std::vector<uint32_t>& outputs, checked_value<uint32_t> blockSize,
                         checked_value<uint32_t> inputBuffers, checked_value<uint32_t> outputBuffers, String& error)
{
    Atomic::ScopedLock locker(lock_);
    if ((inputs.empty() && outputs.empty()) || (inputName_.empty() && outputName_.empty()))
        return NothingToOpen;
    if (state_.load() != Closed)
        return NotClosed;
    Close();
    callback_ = callback;
    user_ = user;
    // These are set before negotiation because OpenDirection passes them to the backend.
    blockSize_ = blockSize.ValueOr(2048);
    inputBuffers_ = inputBuffers.ValueOr(8);
    outputBuffers_ = outputBuffers.ValueOr(8);
    if (blockSize_ == 0 || inputBuffers_ == 0 || outputBuffers_ == 0)
        return BufferSetupFailed;

    std::vector<uint32_t> activeInputs = inputs;
    float rate = sampleRate;
    // The input goes first, because the rate it gets then binds the output.
    if (!inputName_.empty() && !inputs.empty()) {
        Negotiated in = OpenDirection(inputName_, true, static_cast<uint32_t>(inputs.size()), sampleRate,
                                      firstAlternative, secondAlternative);
        if (in.stream) {
            input_ = std::move(in.stream);
            inputWidth_ = in.width;
            rate = in.rate;
            deviceInputs_ = inputs.size() <= 2 ? static_cast<uint32_t>(inputs.size()) : 0;
        } else if (inputName_ == "default") {
            activeInputs.clear(); // the system's default input may be absent: play on without it
        } else {
            error = ResultText("Input MMRESULT=0x%1", in.error);
            return OpenFailed;
        }
    }
    if (!outputs.empty()) {
        // One callback serves both directions at one rate, so with an input open the output is
        // offered that rate and no alternatives.
        Negotiated out = input_ ? OpenDirection(outputName_, false, static_cast<uint32_t>(outputs.size()), rate, {}, {})
                                : OpenDirection(outputName_, false, static_cast<uint32_t>(outputs.size()), rate,
                                                firstAlternative, secondAlternative);
        if (!out.stream) {
            // Dropping the input leaves no stream behind while the state is still Closed, so a new
            // Open can begin afresh.
            input_.reset();
            error = ResultText("Output MMRESULT=0x%1", out.error);
            return OpenFailed;
        }
        output_ = std::move(out.stream);
        outputWidth_ = out.width;
        rate = out.rate;
        deviceOutputs_ = outputs.size() <= 2 ? static_cast<uint32_t>(outputs.size()) : 0;
    }
    activeInputs_ = input_ ? activeInputs : std::vector<uint32_t>();
    activeOutputs_ = outputs;
    inputChannels_ = static_cast<uint32_t>(activeInputs_.size());
    outputChannels_ = static_cast<uint32_t>(activeOutputs_.size());
    sampleRate_ = rate;

    // Both directions share one set of channel buffers, so it is sized for the larger count. With
    // 2 inputs, 4 outputs and 512 frames the area holds 2048 floats, and channel 3 starts at 1536.
    const uint32_t larger = std::max(inputChannels_, outputChannels_);
    // The number of blocks in the first combined write: 8 output buffers give 3. Run repeats this
    // formula and writes that many blocks into outputNative_, so the two must stay equal.
    const uint32_t batch = outputBuffers_ / 4 + 1;
    inputNative_.assign(size_t {blockSize_} * inputChannels_ * Platform::Audio::BytesPerSample(inputWidth_), 0);
    outputNative_.assign(size_t {blockSize_} * outputChannels_ * Platform::Audio::BytesPerSample(outputWidth_) * batch,
                         0);
    inputStaging_.assign(size_t {blockSize_} * inputChannels_, 0.0f);
    outputStaging_.assign(size_t {blockSize_} * outputChannels_, 0.0f);
    channelArea_.assign(size_t {blockSize_} * larger, 0.0f);
    channelPointers_.resize(larger);
    for (uint32_t c = 0; c < larger; ++c)
        channelPointers_[c] = channelArea_.data() + size_t {blockSize_} * c;
    gone_ = false;
    state_ = DeviceState::Open;
    return Success;
}

uint32_t DeviceMME::Start()
{
    Atomic::ScopedLock locker(lock_);
    if (state_.load() == Running)
        return Success;
    if (state_.load() != DeviceState::Open)
        return NotOpen;
    bool expected = true;
    // Succeeds only when the flag is true, meaning the previous thread was told to stop or has
    // ended, and claims the start by clearing it.
    if (!abort_.compare_exchange_strong(expected, false))
        return StartRefused;
    // A thread that ended by itself is still joinable, and assigning a new one over it would
    // terminate the program.
    JoinThread();
    stopRequested_ = false;
    startValid_ = false;
    blocks_ = 0;
    // Only the input is started explicitly; the output is prepared and receives its first data
    // from Run's combined write.
    if (input_) {
        input_->Prepare();
        input_->Start();
    }
    if (output_)
        output_->Prepare();
    // Set before the thread exists, because Run returns when it finds a state other than Running
    // or Stopping.
    state_ = Running;
    thread_ = std::thread([this] {
        // Linux limits a thread name to 15 characters, and this one has 14.
        pthread_setname_np(pthread_self(), "MME Processing");
        Run();
        // A thread that ended by itself (stop finished, device gone) lets Start run again.
        abort_ = true;
    });
    return Success;
}

void DeviceMME::JoinThread()
{
    // A thread cannot join itself, so a call from the processing thread falls through.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

// Cooperative: the thread sees the abort flag within one bounded wait, the drops
// wake it from a wait in progress, and it is always joined.
void DeviceMME::Stop()
{
    abort_ = true;
    if (output_)
        output_->Drop();
    if (input_)
        input_->Drop();
    JoinThread();
    Atomic::ScopedLock locker(lock_);
    // A thread that lost its device or was aborted leaves the state as it was; this brings it back
    // to Open so that Close and Start accept it.
    const DeviceState state = state_.load();
    if (state == Running || state == Stopping)
        state_ = DeviceState::Open;
}

void DeviceMME::Close()
{
    Atomic::ScopedLock locker(lock_);
    // A Stopping device is let through: the abort and join below end its thread before the streams
    // are released.
    if (state_.load() == Running || (!input_ && !output_))
        return;
    abort_ = true;
    // Joining under the lock works because Run only tries the lock and never blocks on it.
    JoinThread();
    input_.reset();
    output_.reset();
    inputChannels_ = outputChannels_ = 0;
    blockSize_ = 0;
    deviceInputs_ = deviceOutputs_ = 0;
    activeInputs_.clear();
    activeOutputs_.clear();
    sampleRate_ = {};
    callback_ = nullptr;
    user_ = nullptr;
    state_ = Closed;
}

String DeviceMME::GetFailure()
{
    // Run sets the flag and only a successful Open clears it, so the text outlasts Stop and Close.
    return gone_.load() ? String("the device went away") : String();
}

void DeviceMME::RenderBlock(unsigned char* native)
{
    if (startValid_ == false) {
        // The first block is stamped 10 ticks ahead of the present.
        startTick_ = TickCount() + 10;
        startValid_ = true;
        blocks_ = 0;
    }
    // Later stamps follow from the block count and not from the clock, so they carry no scheduling
    // jitter: with 480 frames at 48000, block 100 lies one second after the first.
    const uint32_t stamp = startTick_ +
                           RoundedMs(static_cast<double>(blocks_) * blockSize_ / static_cast<double>(*sampleRate_));
    // The last argument marks the first block after a start or an output underrun.
    callback_(user_, blockSize_, channelPointers_.data(), channelPointers_.data(), stamp, blocks_ == 0);
    ++blocks_;
    if (!native)
        return;
    // Interleaves the channels: with 2 outputs, frame 3 of channel 1 lands at index 7.
    for (uint32_t c = 0; c < outputChannels_; ++c)
        for (uint32_t i = 0; i < blockSize_; ++i)
            outputStaging_[size_t {i} * outputChannels_ + c] = channelPointers_[c][i];
    // The converter counts samples and not frames, hence the multiplication by the channel count.
    ASIO::FloatToNative(SampleTypeOf(outputWidth_), outputStaging_.data(), native, blockSize_ * outputChannels_);
}

// The "MME Processing Thread". Real-time safe: everything was sized at Open; the
// device lock is only tried.
void DeviceMME::Run()
{
    const bool hasInput = input_ && inputChannels_ > 0;
    const bool hasOutput = output_ && outputChannels_ > 0;
    const uint32_t batch = outputBuffers_ / 4 + 1;
    const size_t blockBytes = size_t {blockSize_} * outputChannels_ * Platform::Audio::BytesPerSample(outputWidth_);
    uint32_t pending = 0; // blocks waiting for the first, combined write
    bool batching = hasOutput;
    while (!abort_.load()) {
        // No wait while the first batch is being gathered, since nothing has been written yet.
        if (hasOutput && !batching) {
            const int ready = output_->Wait(500);
            if (abort_.load())
                return;
            // An underrun is let through here because the write below recovers from it; other
            // errors mean the device is lost.
            if (ready < 0 && ready != -EPIPE) {
                gone_ = true;
                return;
            }
        }
        // Blocking here could deadlock, because Close holds the lock while it joins this thread.
        // On a miss the loop sleeps and checks the abort flag again.
        Atomic::ScopedLock locker(lock_, Atomic::ScopedLock::Try);
        if (!locker.IsHeld()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (state_.load() == Running && stopRequested_.load())
            state_ = Stopping;
        if (state_.load() == Stopping) {
            // No new blocks are rendered while stopping; the loop goes round until the queued
            // output has played out.
            if (!hasOutput || output_->Queued() == 0) {
                state_ = DeviceState::Open;
                return;
            }
            continue;
        }
        if (state_.load() != Running || !callback_)
            return;

        if (hasInput) {
            const long read = input_->Read(inputNative_.data(), blockSize_);
            // The input overran: capture is restarted and this block gets silence, so the callback
            // still runs on time.
            if (read == -EPIPE) {
                ++dropouts_;
                input_->Prepare();
                input_->Start();
                std::memset(channelArea_.data(), 0, channelArea_.size() * sizeof(float));
            } else if (read < 0) {
                gone_ = true;
                return;
            } else {
                ASIO::NativeToFloat(SampleTypeOf(inputWidth_), inputNative_.data(), inputStaging_.data(),
                                    blockSize_ * inputChannels_);
                // Undoes the interleaving into the shared channel buffers, where the callback
                // reads its input and then leaves its output.
                for (uint32_t c = 0; c < inputChannels_; ++c)
                    for (uint32_t i = 0; i < blockSize_; ++i)
                        channelPointers_[c][i] = inputStaging_[size_t {i} * inputChannels_ + c];
            }
        } else {
            // The buffers still hold the last output, which the callback would otherwise receive
            // as input.
            std::memset(channelArea_.data(), 0, channelArea_.size() * sizeof(float));
        }

        if (!hasOutput) {
            RenderBlock(nullptr);
            continue;
        }
        // While batching, blocks are laid end to end: with 512 frames of 2 channels at 16 bits a
        // block is 2048 bytes, so the third starts at 4096. Afterwards each block goes to the
        // front.
        RenderBlock(outputNative_.data() + (batching ? blockBytes * pending : 0));
        uint32_t frames = blockSize_;
        if (batching) {
            // Goes back for another block until the batch is full. One write then queues them all,
            // giving the output a reserve before single blocks follow.
            if (++pending < batch)
                continue;
            frames = blockSize_ * batch;
            batching = false;
        }
        long written = output_->Write(outputNative_.data(), frames);
        if (written == -EPIPE) {
            // The output ran dry: the next block is a first block, its time stamps anew.
            ++dropouts_;
            startValid_ = false;
            output_->Prepare();
            // The same data is written again after the recovery, so the rendered audio is not
            // lost.
            written = output_->Write(outputNative_.data(), frames);
        }
        // A second underrun in a row is tolerated and left to the next pass; other errors end the
        // thread.
        if (written < 0 && written != -EPIPE) {
            gone_ = true;
            return;
        }
    }
}

} // namespace Velmar::DriverBridge::MME
