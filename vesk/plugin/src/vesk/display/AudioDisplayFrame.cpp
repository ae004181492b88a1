/*
 * Keeps a stack of displays and their shared scales at one common size. A changed size, an added
 * display or changed ruler flags lead to Layout, which trims the height to whole lanes, sizes the
 * scales and then places the displays.
 */
#include "vesk/display/AudioDisplayFrame.h"

#include <algorithm>

namespace UI {

AudioDisplayFrame::AudioDisplayFrame(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name,
                                     TimeScale* timeScale, AmpScale* ampScale, FreqScale* freqScale, MagScale* magScale)
    : Window(frame, parent, name), AudioCanvasWindow(canvas), timeScale(timeScale), ampScale(ampScale),
      freqScale(freqScale), magScale(magScale), knownSize {Width(), Height()}
{
}

AudioDisplayFrame::~AudioDisplayFrame() = default;

void AudioDisplayFrame::OnBoundsChanged()
{
    const Size size {Width(), Height()};
    if (size == knownSize)
        return;
    knownSize = size;
    OnSizeChanged();
}

void AudioDisplayFrame::AddDisplay(Window* display)
{
    displays.push_back(display);
    // A display created under another parent is moved here; one already a child is left alone.
    if (display->GetParent() != this)
        display->SetParent(this, nullptr);
    Layout();
}

void AudioDisplayFrame::SetRulersVisible(bool top, bool bottom, bool left, bool right)
{
    const std::array<bool, 4> flags {top, bottom, left, right};
    if (flags == rulersVisible)
        return;
    rulersVisible = flags;
    Layout();
}

VeskAudioDisplayFrame::~VeskAudioDisplayFrame() = default;

void VeskAudioDisplayFrame::Layout()
{
    const Rect content = GetContentRect();
    // An empty area, as in a collapsed window, leaves scales and displays at their last size.
    if (content.IsEmpty())
        return;
    const int width = content.Width();
    int height = content.Height();
    const int lanes = ampScale->laneCount;
    // Lanes are separated by one row each, so n lanes share height - (n - 1) rows. For 2 lanes in
    // 204 rows, 203 % 2 leaves 1 over, and 203 rows give two lanes of 101 and a separator.
    if (lanes > 0) {
        // Unsigned, so that a height below the lanes' separators stays a remainder.
        const unsigned leftover = static_cast<unsigned>(height - lanes + 1) % static_cast<unsigned>(lanes);
        leftoverRows = static_cast<int>(leftover);
        height = std::max(height - leftoverRows, 0);
    }
    // The scales come before the displays, so a display reacting to its new bounds already reads
    // lanes of the new height.
    timeScale->SetPixelWidth(width);
    ampScale->SetHeight(height);
    // The overview frame holds no frequency or magnitude scale.
    if (freqScale != nullptr)
        freqScale->SetHeight(height);
    if (magScale != nullptr)
        magScale->SetLevels(height);
    for (Window* display : displays)
        display->SetBounds(content.left, content.top, width, height);
}

} // namespace UI
