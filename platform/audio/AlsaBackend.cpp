/*
 * Lists and opens PCM devices through ALSA, behind the PcmBackend and PcmStream interfaces. Open
 * negotiates format, channels, rate and buffering on a fresh handle, and only a fully configured
 * handle is wrapped in a stream, which then owns it. The stream passes its calls nearly straight
 * to the library, so callers see ALSA's own frame counts and negative error codes.
 */
#include "platform/audio/PcmDevices.h"

#include <alsa/asoundlib.h>

#include <cerrno>

namespace Platform::Audio {

uint32_t BytesPerSample(PcmWidth width)
{
    // Must agree with FormatOf, as callers size interleaved buffers by it: a stereo S24Packed
    // frame takes 2 * 3 = 6 bytes.
    return width == PcmWidth::S32 ? 4 : width == PcmWidth::S24Packed ? 3 : 2;
}

namespace {

snd_pcm_format_t FormatOf(PcmWidth width)
{
    switch (width) {
    case PcmWidth::S32:
        return SND_PCM_FORMAT_S32_LE;
    case PcmWidth::S24Packed:
        // The packed three-byte layout; ALSA's plain S24_LE keeps each sample in four bytes.
        return SND_PCM_FORMAT_S24_3LE;
    default:
        return SND_PCM_FORMAT_S16_LE;
    }
}

class AlsaStream final : public PcmStream {
public:
    explicit AlsaStream(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaStream() override { snd_pcm_close(pcm_); }

    // Counts are in frames, not bytes. A negative result such as -EPIPE after an underrun means
    // the stream needs Prepare before it can go on.
    long Write(const void* interleaved, uint32_t frames) override { return snd_pcm_writei(pcm_, interleaved, frames); }
    long Read(void* interleaved, uint32_t frames) override { return snd_pcm_readi(pcm_, interleaved, frames); }
    int Wait(int timeoutMs) override { return snd_pcm_wait(pcm_, timeoutMs); }
    int Prepare() override { return snd_pcm_prepare(pcm_); }
    int Start() override { return snd_pcm_start(pcm_); }
    void Drop() override { snd_pcm_drop(pcm_); }
    long Queued() override
    {
        snd_pcm_sframes_t delay = 0;
        // An error or a negative delay, possible after an underrun, is reported as nothing queued.
        return snd_pcm_delay(pcm_, &delay) == 0 && delay > 0 ? delay : 0;
    }

private:
    snd_pcm_t* pcm_;
};

class AlsaBackend final : public PcmBackend {
public:
    std::vector<PcmHint> ListDevices() override
    {
        std::vector<PcmHint> result;
        void** hints = nullptr;
        if (snd_device_name_hint(-1, "pcm", &hints) != 0)
            return result;
        // The hint array ends with a null pointer.
        for (void** hint = hints; *hint; ++hint) {
            char* name = snd_device_name_get_hint(*hint, "NAME");
            char* description = snd_device_name_get_hint(*hint, "DESC");
            char* direction = snd_device_name_get_hint(*hint, "IOID");
            if (name) {
                PcmHint entry;
                entry.name = name;
                entry.description = description ? description : name;
                // No IOID means both directions.
                entry.input = !direction || std::string(direction) == "Input";
                entry.output = !direction || std::string(direction) == "Output";
                result.push_back(std::move(entry));
            }
            // The library allocates these strings for the caller; free accepts the null of a
            // missing one.
            free(name);
            free(description);
            free(direction);
        }
        snd_device_name_free_hint(hints);
        return result;
    }

    std::unique_ptr<PcmStream> Open(const std::string& name, bool capture, uint32_t channels, uint32_t rate,
                                    PcmWidth width, uint32_t period, uint32_t periods, int& error) override
    {
        snd_pcm_t* pcm = nullptr;
        // Mode 0 opens the device blocking, so reads and writes wait for room or data.
        error = snd_pcm_open(&pcm, name.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, 0);
        if (error < 0)
            return nullptr;
        snd_pcm_hw_params_t* hw = nullptr;
        // Stack memory, gone when Open returns, so no exit path has to free it.
        snd_pcm_hw_params_alloca(&hw);
        // The near calls below overwrite these with the closest sizes the device accepts, so the
        // stream may run with others than asked.
        snd_pcm_uframes_t periodSize = period;
        // Widened before multiplying; a period of 256 with 3 periods asks for 768 frames.
        snd_pcm_uframes_t bufferSize = static_cast<snd_pcm_uframes_t>(period) * periods;
        // The rate must be the one asked: the engine converts, the library must not.
        if ((error = snd_pcm_hw_params_any(pcm, hw)) < 0 ||
            (error = snd_pcm_hw_params_set_rate_resample(pcm, hw, 0)) < 0 ||
            (error = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
            (error = snd_pcm_hw_params_set_format(pcm, hw, FormatOf(width))) < 0 ||
            (error = snd_pcm_hw_params_set_channels(pcm, hw, channels)) < 0 ||
            (error = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0)) < 0 ||
            (error = snd_pcm_hw_params_set_period_size_near(pcm, hw, &periodSize, nullptr)) < 0 ||
            (error = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &bufferSize)) < 0 ||
            (error = snd_pcm_hw_params(pcm, hw)) < 0) {
            // No AlsaStream owns the handle yet, so it is closed here; error keeps the code of the
            // step that failed.
            snd_pcm_close(pcm);
            return nullptr;
        }
        error = 0;
        return std::make_unique<AlsaStream>(pcm);
    }
};

} // namespace

std::unique_ptr<PcmBackend> CreateAlsaBackend()
{
    return std::make_unique<AlsaBackend>();
}

} // namespace Platform::Audio
