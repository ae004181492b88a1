/*
 * Maps format numbers to channel counts and calls destroyed_ when an element is destroyed.
 */
#include "dsp/Element.h"

namespace DSP {

uint32_t ChannelCountForFormat(uint32_t format)
{
    if (format <= 5)
        return format + 1;
    if (format == 6)
        return 8;
    // Format 7 gives 3 channels, 28 gives 24.
    if (format <= 28)
        return format - 4;
    return 0;
}

Element::~Element()
{
    destroyed_();
}

} // namespace DSP
