#pragma once

namespace Util {

// Writes the calling thread's return addresses into out, innermost first: out[0] lies in the
// function that called this one. Stops after maximum - 1 addresses, or after storing stop (when
// not null), or at the outermost frame, then writes a closing 0. Returns the slots written,
// the closing 0 included; 0 (nothing written) when maximum is below 1.
// Any thread; not real-time safe.
int CaptureStackFrames(int maximum, void** out, const void* stop = nullptr);

} // namespace Util
