#pragma once

#include "dsp/ElementDispatcher.h"

namespace DSP::Vesk {

// The sample-preview element. Built by the element set under "Preview Element".
class Preview : public ElementDispatcher {
public:
    // While the element set is being built.
    Preview(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~Preview() override;
};

} // namespace DSP::Vesk
