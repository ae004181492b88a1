#pragma once

#include "dsp/SmoothedValue.h"

namespace Instrument {

// The voice manager's gain and pan glides.
using SmoothedValue = DSP::SmoothedValue;

} // namespace Instrument
