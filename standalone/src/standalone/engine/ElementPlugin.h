#pragma once

#include "standalone/engine/Plugin.h"

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/Element.h"
#include "dsp/element/ElementHost.h"

#include <memory>
#include <vector>

namespace Velmar {

// The slot over one DSP element: parameters by position in the element's
// parameter map (ascending names), the state blob of those parameters followed by
// the element's extra bytes, and the transport written into the element host.
class ElementPlugin : public Plugin {
public:
    using DestroyFunction = void (*)(DSP::Element*);
    // Extra-byte blocks beyond this are refused both ways.
    static constexpr uint32_t kMaxExtraBytes = 100000000;

    // The element is owned; the host is not.
    ElementPlugin(DSP::Element* element, DSP::ElementHost* host);
    ~ElementPlugin() override;

    bool IsValid() const override { return element_ != nullptr; }
    Description GetDescription() const override { return {}; }
    String GetName() const override { return element_ ? element_->GetName() : String(); }
    int32_t GetLatency() override { return element_ ? element_->GetLatency(DSP::ChangeOrigin::kSideProcessing) : 0; }
    void ServiceUI() override;
    uint32_t GetParamCount() const override { return static_cast<uint32_t>(names_.size()); }
    String GetParamName(uint32_t index) const override;
    ParamInfo GetParamInfo(uint32_t index) const override;
    String GetParamLabel(uint32_t index) override;
    bool GetParamFlag(uint32_t index) override;
    String GetParamValueName(uint32_t index, uint32_t value) const override;
    float GetParamValue(int32_t side, uint32_t index) const override;
    void SetParamValue(int32_t side, uint32_t index, float value) override;
    void GetState(int32_t side, std::vector<uint8_t>& state) override;
    // The whole blob is checked before anything is set.
    bool SetState(int32_t side, uint32_t size, const uint8_t* data) override;
    void Reset() override;
    void Process(uint32_t frames, uint32_t channels, float** buffers) override;
    bool ProcessRegion(DSP::RegionSource& source) override;
    void StoreTransportInfo(const TransportInfo& info) override;

    void SetDestroyFunction(DestroyFunction destroy) { destroy_ = destroy; }
    void SetOwnsElement(bool owns) { ownsElement_ = owns; }

private:
    uint64_t ParamBytes() const;

    DSP::Element* element_;
    DSP::ElementHost* host_;
    std::vector<String> names_;
    std::vector<DSP::ElementParamVariant> params_;
    DestroyFunction destroy_ = nullptr;
    bool ownsElement_ = true;
};

} // namespace Velmar
