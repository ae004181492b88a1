/*
 * Gives the waveform display another look: CreateCalculator supplies a calculator built from the
 * current settings and never in single-lane mode, whose Draw asks DrawLanes for a filled curve,
 * black outlines and a top-row line.
 */
#include "vesk/display/VeskWaveform.h"

namespace UI {

VeskWaveformCalculator::VeskWaveformCalculator(std::shared_ptr<AudioDisplaySource> source,
                                               const WaveformSettings* settings)
    : WaveformCalculator(std::move(source), settings, false)
{
}

VeskWaveformCalculator::~VeskWaveformCalculator() = default;

int VeskWaveformCalculator::Draw(const std::shared_ptr<DIBits>& picture)
{
    return DrawLanes(picture, LaneLook {true, 0x000000u, true});
}

VeskWaveform::~VeskWaveform() = default;

std::shared_ptr<AudioCalculator> VeskWaveform::CreateCalculator(const std::shared_ptr<AudioDisplaySource>& source)
{
    return std::make_shared<VeskWaveformCalculator>(source, &settings);
}

} // namespace UI
