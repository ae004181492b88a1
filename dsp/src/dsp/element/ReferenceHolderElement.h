#pragma once

#include "dsp/element/ElementDispatcher.h"

#include <memory>
#include <vector>

namespace DSP {

// An element without parameters or processing of its own that keeps objects
// alive for as long as the element set holds it: the set stores it last in its
// walks ("ZZZ_REF_HOLDER"), so what it holds goes with the set's elements.
class ReferenceHolderElement : public ElementDispatcher {
public:
    // While the element set is being built.
    ReferenceHolderElement(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~ReferenceHolderElement() override;

    // Replaces the references held. UI thread.
    void SetReferences(std::vector<std::shared_ptr<void>> references);
    const std::vector<std::shared_ptr<void>>& GetReferences() const { return references_; }

private:
    std::vector<std::shared_ptr<void>> references_;
};

} // namespace DSP
