/*
 * Turns changes of the playing state into plug-in resets, with an optional exception for stopping.
 */
#include "standalone/engine/Plugin.h"

#include "dsp/element/Element.h"

namespace Velmar {

Plugin::Plugin(float sampleRate, uint32_t channelFormat)
    : sampleRate_(sampleRate), channelFormat_(channelFormat), channels_(DSP::ChannelCountForFormat(channelFormat))
{
}

void Plugin::SetTransportInfo(const TransportInfo& info)
{
    if (!lastPlaying_ || !(lastPlaying_ == info.playing))
        OnPlayingChanged(info.playing);
    // Stored after the hook, which compares the old state with the new; an unknown old state
    // counts as a change.
    lastPlaying_ = info.playing;
    StoreTransportInfo(info);
}

void Plugin::OnPlayingChanged(checked_value<int32_t> playing)
{
    const bool stopping = lastPlaying_ && *lastPlaying_ == 1 && playing && *playing == 0;
    if (stopping && !resetOnStop_)
        return;
    Reset();
}

} // namespace Velmar
