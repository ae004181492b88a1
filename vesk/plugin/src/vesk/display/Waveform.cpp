/*
 * Holds a waveform display's settings record and passes it on. The setters change the record and
 * then call Send, and CreateCalculator gives a new calculator the record as it stands, so a
 * calculator made later starts with the same look.
 */
#include "vesk/display/Waveform.h"

namespace UI {

Waveform::Waveform(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, int style,
                   AudioUpdater* updater, TimeScale* timeScale, AmpScale* ampScale)
    : AudioDisplay(canvas, frame, parent, name, updater, timeScale, ampScale, nullptr, nullptr), style(style)
{
    settings.peakStyle = style == 1 ? 1 : 0;
}

Waveform::~Waveform() = default;

void Waveform::Send()
{
    // The record travels as raw bytes, and WaveformCalculator::ApplySettings ignores any other
    // size, so it has to remain a plain structure without pointers or owning members.
    SendSettings(sizeof settings, reinterpret_cast<const uint8_t*>(&settings));
}

void Waveform::SetFineDetail(bool on)
{
    const uint8_t flag = on ? 1 : 0;
    if (settings.fineDetail == flag)
        return;
    settings.fineDetail = flag;
    Send();
}

std::shared_ptr<AudioCalculator> Waveform::CreateCalculator(const std::shared_ptr<AudioDisplaySource>& source)
{
    return std::make_shared<WaveformCalculator>(source, &settings, IsSingleLane());
}

void Waveform::SetStyle(const WaveformStyle& given)
{
    // Each pair links an optional colour to its field in the record; a new colour needs a row
    // here, or it is silently ignored.
    const std::pair<const std::optional<uint32_t>*, uint32_t*> colours[] = {
        {&given.background, &settings.backgroundColour},
        {&given.zeroLine, &settings.zeroLineColour},
        {&given.point, &settings.pointColour},
        {&given.topRow, &settings.topRowColour},
        {&given.spare, &settings.spareColour},
        {&given.curve, &settings.curveColour},
        {&given.outline, &settings.outlineColour},
        {&given.envelopeAbove, &settings.envelopeAboveColour},
        {&given.envelopeZero, &settings.envelopeZeroColour},
        {&given.envelopeBelow, &settings.envelopeBelowColour},
        {&given.peakAbove, &settings.peakAboveColour},
        {&given.peakZero, &settings.peakZeroColour},
        {&given.peakBelow, &settings.peakBelowColour},
    };
    for (const auto& [value, field] : colours)
        if (*value)
            *field = **value;
    if (given.alphaOverride) {
        settings.alphaOverride = *given.alphaOverride;
        // Giving an alpha also switches the override on; leaving it empty keeps the earlier state.
        settings.alphaOverrideOn = 1;
    }
    Send();
}

} // namespace UI
