#pragma once

#include "dsp/ElementDispatcher.h"

namespace DSP::Vesk {

// The global element. Built by the element set under "Global Element".
class Global : public ElementDispatcher {
public:
    // While the element set is being built.
    Global(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~Global() override;
};

} // namespace DSP::Vesk
