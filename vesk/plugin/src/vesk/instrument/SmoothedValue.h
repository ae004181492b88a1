#pragma once

#include "dsp/blocks/SmoothedValue.h"

namespace Instrument {

// The voice manager's gain and pan glides.
using SmoothedValue = DSP::SmoothedValue;

} // namespace Instrument
