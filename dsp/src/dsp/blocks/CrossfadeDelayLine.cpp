/*
 * Provides the single float instantiation that the header declares extern.
 */
#include "dsp/blocks/CrossfadeDelayLine.h"

namespace DSP {

template class CrossfadeDelayLine<float>;

} // namespace DSP
