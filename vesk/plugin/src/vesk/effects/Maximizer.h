#pragma once

#include "dsp/ElementDispatcher.h"

namespace DSP::Vesk {

// The output maximizer element. Built by the element set under "Maximizer Element".
class Maximizer : public ElementDispatcher {
public:
    // While the element set is being built.
    Maximizer(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~Maximizer() override;
};

} // namespace DSP::Vesk
