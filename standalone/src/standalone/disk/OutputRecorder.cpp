/*
 * Passes the device output through a ring of blocks to a WAV encoder. Push runs on the device
 * thread and touches only the ring and atomics, while SetRecording and Service share the path and
 * restart flag under the lock. The file is opened in Service, when a block arrives to give its
 * channel count and rate.
 */
#include "standalone/disk/OutputRecorder.h"

#include <cerrno>

namespace Velmar {

OutputRecorder::OutputRecorder(uint32_t maxChannels) : maxChannels_(maxChannels), lock_("OutputRecorder")
{
    for (Block& block : blocks_)
        block.samples.assign(std::size_t {kBlockFrames} * maxChannels, 0.0f);
}

OutputRecorder::~OutputRecorder()
{
    // With recording off, Service drains the queued blocks and then finishes the file.
    on_.store(false);
    Service();
}

void OutputRecorder::SetRecording(bool on, const String& path)
{
    Atomic::ScopedLock hold(lock_);
    if (on) {
        path_ = path;
        restart_ = true;
        lastError_.store(0);
    }
    on_.store(on, std::memory_order_release);
}

void OutputRecorder::Push(uint32_t frames, uint32_t channels, uint32_t rate, float* const* outputs)
{
    if (!on_.load(std::memory_order_acquire) || channels == 0 || channels > maxChannels_)
        return;
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t write = write_.load(std::memory_order_relaxed);
        // One slot stays unused so that full and empty differ, which leaves at most 63 blocks
        // queued. When full, the rest of this call's frames are dropped instead of waiting for the
        // disk.
        if (Next(write) == read_.load(std::memory_order_acquire)) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        Block& block = blocks_[write];
        // A large buffer spans several blocks: 10000 frames become 4096, 4096 and 1808.
        const uint32_t count = std::min(frames - done, kBlockFrames);
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t c = 0; c < channels; ++c)
                block.samples[std::size_t {i} * channels + c] = outputs[c][done + i];
        block.frames = count;
        block.channels = channels;
        block.rate = rate;
        // Publishes the block only after its samples and format are in place.
        write_.store(Next(write), std::memory_order_release);
        done += count;
    }
}

void OutputRecorder::Finish()
{
    if (encoder_)
        encoder_->Finish();
    encoder_.reset();
}

void OutputRecorder::Service()
{
    Atomic::ScopedLock hold(lock_);
    uint32_t read = read_.load(std::memory_order_relaxed);
    while (read != write_.load(std::memory_order_acquire)) {
        const Block& block = blocks_[read];
        // A changed format needs a new file because a WAV header holds one channel count and rate
        // for all its data.
        if (restart_ || (encoder_ && (block.channels != encoderChannels_ || block.rate != encoderRate_))) {
            Finish();
            restart_ = false;
            if (!path_.IsEmpty()) {
                bool ok = false;
                errno = 0;
                auto encoder = std::make_unique<Encode::WAV::Encoder>(
                    Encode::WAV::Encoder::Format {block.channels, 2, block.rate, false}, path_, &ok);
                if (ok) {
                    encoder_ = std::move(encoder);
                    encoderChannels_ = block.channels;
                    encoderRate_ = block.rate;
                } else {
                    lastError_.store(errno != 0 ? errno : EIO);
                    on_.store(false);
                }
            }
        }
        if (encoder_) {
            errno = 0;
            if (!encoder_->Write(block.frames, block.samples.data())) {
                // The encoder also refuses a block that would exceed the size limit, without
                // setting errno; that case is kept as EIO.
                lastError_.store(errno != 0 ? errno : EIO);
                on_.store(false);
                Finish();
            }
        }
        // Blocks are consumed even with no encoder, so after an error the queue still empties.
        read = Next(read);
        read_.store(read, std::memory_order_release);
    }
    // Checked after the drain, so blocks queued before recording was switched off still reach the
    // file.
    if (!on_.load(std::memory_order_acquire))
        Finish();
}

} // namespace Velmar
