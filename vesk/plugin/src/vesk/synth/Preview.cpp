/*
 * Auditions one sample by driving a single SamplerGen and adding its output to the channels passed
 * in. UI calls only post commands; the command's audio step calls Start, and ProcessAudio then
 * renders until the generator runs dry. A second command, posted once by the constructor, carries
 * play state and position back to the UI.
 */
#include "vesk/synth/Preview.h"

#include "vesk/synth/PreviewCommands.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/SamplerGen.h"

#include "kvbase/util/vecmath/VecMath.h"

namespace DSP::Vesk {

namespace {
constexpr uint32_t kPitchFixed = 2;
}

Preview::Preview(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("Preview"), sampleRate, channelFormat, 0, 0, 1), resampler_(1024, 4)
{
    FinishParamRegistration();
    resampler_.SetKernelWidth(8.0f);
    // The generator reads this record through a pointer, so a sample swapped in by Start reaches
    // it without rebuilding it. The note range 0 to 127 spans all MIDI notes.
    record_.rootNote = 48.0f;
    record_.lowNote = 0.0f;
    record_.highNote = 127.0f;
    record_.pitchMode = kPitchFixed;
    generator_ = std::make_unique<SamplerGen>(sampleRate, channelFormat == 1 ? 2 : 1, kChunk, &record_, &panTable_,
                                              &resampler_);
    auto monitor = std::make_unique<PlayStateMonitorCommand>(this);
    monitor->GetChangedSignal().connect([this](bool playing) { playStateChanged_(playing); });
    PostCommand(std::move(monitor));
}

// Defined here because destroying the unique_ptr needs the complete SamplerGen, which the header
// only declares.
Preview::~Preview() = default;

void Preview::PlaySample(std::shared_ptr<Sample> sample)
{
    PostCommand(std::make_unique<PlaySampleCommand>(this, std::move(sample)));
}

void Preview::Stop()
{
    // Stopping is a start without a sample: Start sets playing_ here too, and it falls once Render
    // returns 0.
    PostCommand(std::make_unique<PlaySampleCommand>(this, nullptr));
}

void Preview::Start(std::shared_ptr<Sample>& sample)
{
    record_.sample.swap(sample);
    generator_->Reset();
    generator_->NoteOn(0);
    playing_ = true;
}

int64_t Preview::GetPlayPosition() const
{
    return generator_ ? generator_->GetPlayPosition() : -1;
}

void Preview::SetLastPosition(int64_t position, bool valid)
{
    lastPosition_ = position;
    positionValid_ = valid;
}

void Preview::OnReset()
{
    generator_->Reset();
}

void Preview::ProcessAudio(uint32_t frames, float** channels)
{
    // The generator was made for chunks of kChunk frames, so a larger request adds nothing.
    if (frames > kChunk || !playing_ || !channels)
        return;
    if (generator_->Render(frames) == 0) {
        playing_ = false;
        return;
    }
    for (uint32_t c = 0; c < generator_->GetChannelCount(); ++c)
        if (channels[c])
            Util::VecMath::AddInPlace(int(frames), generator_->GetOutputChannel(c), channels[c]);
}

} // namespace DSP::Vesk
