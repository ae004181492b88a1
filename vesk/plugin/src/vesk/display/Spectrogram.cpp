/*
 * Holds the settings record of a spectrogram display and sends the whole record on whenever a
 * setter changes a field. CreateCalculator starts a new calculator from the same record, so a late
 * one begins with the current settings. The timer polls the calculator for failed allocations and
 * shows one message box per episode.
 */
#include "vesk/display/Spectrogram.h"

#include "ui/core/MessageBox.h"

namespace UI {

Spectrogram::Spectrogram(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, AudioUpdater* updater,
                         TimeScale* timeScale, FreqScale* freqScale, MagScale* magScale)
    : AudioDisplay(canvas, frame, parent, name, updater, timeScale, nullptr, freqScale, magScale)
{
    SetFreqScaleType(FreqScale::kMel);
}

Spectrogram::~Spectrogram() = default;

void Spectrogram::Send()
{
    SendSettings(sizeof settings, reinterpret_cast<const uint8_t*>(&settings));
}

std::shared_ptr<AudioCalculator> Spectrogram::CreateCalculator(const std::shared_ptr<AudioDisplaySource>& source)
{
    return std::make_shared<SpectrogramCalculator>(source, settings, IsSingleLane());
}

void Spectrogram::SetAlgorithm(int value)
{
    if (settings.algorithm == value)
        return;
    settings.algorithm = value;
    Send();
}

void Spectrogram::SetAutoResolution(bool on)
{
    const uint8_t flag = on ? 1 : 0;
    if (settings.autoResolution == flag)
        return;
    settings.autoResolution = flag;
    Send();
}

void Spectrogram::SetFFTSizeIndex(int index)
{
    if (settings.fftSizeIndex == index)
        return;
    settings.fftSizeIndex = index;
    Send();
}

void Spectrogram::SetColourMap(int map)
{
    if (settings.colourMap == map || map < 0 || map > 7)
        return;
    settings.colourMap = map;
    // The display's own scale may be absent; the calculator colours through a scale of its own,
    // set from the record.
    if (GetMagScale())
        GetMagScale()->SetColourMap(map);
    Send();
    // Emitted last, so that listeners find the record and the scale already changed.
    colourMapChanged();
}

void Spectrogram::OnTimer(int id)
{
    AudioDisplay::OnTimer(id);
    ReportOutOfMemory();
}

// The calculator records every failed allocation and the updater retries at
// each wake-up: one box for the whole episode, not one a retry.
void Spectrogram::ReportOutOfMemory()
{
    auto* spectrogram = dynamic_cast<SpectrogramCalculator*>(GetCalculator().get());
    if (!spectrogram)
        return;
    if (spectrogram->TakeAllocationFailure()) {
        // Noted for repeated failures too, so the episode can end only with a run other than the
        // latest failed one.
        failedRun = spectrogram->GetRunCount();
        if (memoryEpisode)
            return;
        // Before the box: its loop may run this timer again.
        memoryEpisode = true;
        Native::ShowMessageBox(0, SpectrogramCalculator::kOutOfMemoryCaption, SpectrogramCalculator::kOutOfMemoryText,
                               false, 2);
        return;
    }
    // A full picture from the failed run itself proves nothing: another run must have rendered
    // every column before a new failure may show a box again.
    const std::shared_ptr<DIBits> picture = GetPicture();
    if (memoryEpisode && picture && spectrogram->GetRunCount() != failedRun &&
        spectrogram->GetRenderColumns() >= picture->Width())
        memoryEpisode = false;
}

} // namespace UI
