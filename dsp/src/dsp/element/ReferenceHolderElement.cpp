/*
 * Takes shares in objects of any type by moving a vector of shared pointers in; the vector held
 * before is let go in that same call.
 */
#include "dsp/element/ReferenceHolderElement.h"

#include <utility>

namespace DSP {

ReferenceHolderElement::ReferenceHolderElement(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("RefHolderElement"), sampleRate, channelFormat, 0, 0, 1)
{
    FinishParamRegistration();
}

ReferenceHolderElement::~ReferenceHolderElement() = default;

void ReferenceHolderElement::SetReferences(std::vector<std::shared_ptr<void>> references)
{
    references_ = std::move(references);
}

} // namespace DSP
