/*
 * Rebuilds pool n's sample from the clip and selection the pool already holds; without a clip
 * nothing changes.
 */
#include "vesk/synth/element/VeskElement.h"

#include "vesk/synth/pools/Sample.h"

namespace DSP::Vesk {

void VeskElement::ReapplyPoolSelection(uint32_t n)
{
    const std::shared_ptr<Velmar::Clip> clip = GetPoolClip(n);
    if (!clip)
        return;
    SetPoolSample(n, MakePoolSample(n, clip, GetPoolSelection(n)));
}

} // namespace DSP::Vesk
