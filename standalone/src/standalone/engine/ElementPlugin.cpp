/*
 * Adapts one DSP element to the engine's plugin interface. The constructor copies the element's
 * parameter map into two parallel vectors, and later calls address a parameter by its position
 * there. GetState and SetState share one byte layout that depends on that order, so both must
 * change together. Audio, reset and UI service go straight to the element, while transport goes to
 * the host instead. With a null element the vectors stay empty, so the index checks also cover
 * that case.
 */
#include "standalone/engine/ElementPlugin.h"

#include "zoriduz/audio/decode/ByteOrder.h"

#include "dsp/element/ReferenceElementHost.h"

#include <cmath>
#include <cstring>
#include <variant>

namespace Velmar {

namespace {

using Decode::Le32;

// Inherits the call operators of several lambdas, so std::visit picks the one whose argument type
// matches the alternative held.
template <typename... F> struct Overloaded : F... {
    using F::operator()...;
};
// Lets the braces after Overloaded deduce the lambda types, which have no names to write out.
template <typename... F> Overloaded(F...) -> Overloaded<F...>;

// Appends the low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01, the
// order Le32 reads back.
void PutLe32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

ElementPlugin::ElementPlugin(DSP::Element* element, DSP::ElementHost* host)
    : Plugin(element ? element->GetSampleRate() : 0.0f, element ? element->GetChannelFormat() : 0), element_(element),
      host_(host)
{
    // The base class has already received a zero rate and channel format for a null element.
    if (!element_)
        return;
    for (const auto& [name, param] : element_->GetParamMap()) {
        names_.push_back(name);
        params_.push_back(param);
    }
}

ElementPlugin::~ElementPlugin()
{
    // A destroy function set from outside takes precedence over delete. The host is left alone in
    // either case.
    if (element_ && ownsElement_) {
        if (destroy_)
            destroy_(element_);
        else
            delete element_;
    }
}

void ElementPlugin::ServiceUI()
{
    if (element_)
        element_->ServiceUICommands();
}

String ElementPlugin::GetParamName(uint32_t index) const
{
    return index < names_.size() ? names_[index] : String();
}

Plugin::ParamInfo ElementPlugin::GetParamInfo(uint32_t index) const
{
    // An unknown index gets a harmless float description with the range 0 to 1. The first field
    // tells the kinds apart: 0 for float, 1 for bool, 2 for enum.
    if (index >= params_.size())
        return {0, 1.0f, 0.0f, 0.0f};
    return std::visit(Overloaded {
                          [](const DSP::ElementParam<float>& p) {
                              return ParamInfo {0, p.GetRange().first, p.GetRange().last, p.GetDefaultValue()};
                          },
                          [](const DSP::ElementParam<bool>& p) {
                              return ParamInfo {1, 0.0f, 1.0f, p.GetDefaultValue() ? 1.0f : 0.0f};
                          },
                          [](const DSP::ElementParamEnum& p) {
                              return ParamInfo {2, static_cast<float>(p.GetRange().first),
                                                static_cast<float>(p.GetRange().last),
                                                static_cast<float>(p.GetDefaultValue())};
                          },
                      },
                      params_[index]);
}

String ElementPlugin::GetParamLabel(uint32_t index)
{
    // Only float parameters have a label. The index test comes first because it also keeps a null
    // element_ from being used below.
    if (index >= params_.size() || !std::holds_alternative<DSP::ElementParam<float>>(params_[index]))
        return String();
    return element_->GetParamInfo(names_[index]).infoText;
}

bool ElementPlugin::GetParamFlag(uint32_t index)
{
    if (index >= params_.size() || !std::holds_alternative<DSP::ElementParam<float>>(params_[index]))
        return false;
    return element_->GetParamInfo(names_[index]).infoFlag;
}

String ElementPlugin::GetParamValueName(uint32_t index, uint32_t value) const
{
    if (index >= params_.size())
        return String();
    const auto* param = std::get_if<DSP::ElementParamEnum>(&params_[index]);
    return param ? param->GetValueName(value) : String();
}

float ElementPlugin::GetParamValue(int32_t side, uint32_t index) const
{
    if (index >= params_.size())
        return 0.0f;
    return std::visit(Overloaded {
                          [&](const DSP::ElementParam<float>& p) { return p.GetValue(side); },
                          [&](const DSP::ElementParam<bool>& p) { return p.GetValue(side) ? 1.0f : 0.0f; },
                          [&](const DSP::ElementParamEnum& p) { return static_cast<float>(p.GetValue(side)); },
                      },
                      params_[index]);
}

void ElementPlugin::SetParamValue(int32_t side, uint32_t index, float value)
{
    if (index >= params_.size())
        return;
    std::visit(Overloaded {
                   [&](const DSP::ElementParam<float>& p) { p.SetValue(side, value, 0, side); },
                   [&](const DSP::ElementParam<bool>& p) { p.SetValue(side, value >= 0.5f, 0, side); },
                   [&](const DSP::ElementParamEnum& p) {
                       // Rounds to the nearest step, halves upward: 2.5 selects 3. Negative input
                       // becomes 0 first, since converting a negative double to unsigned is
                       // undefined.
                       const double rounded = value < 0 ? 0.0 : std::floor(static_cast<double>(value) + 0.5);
                       p.SetValue(side, static_cast<unsigned>(rounded), 0, side);
                   },
               },
               params_[index]);
}

// Size of the parameter part of a state blob: one byte for a bool, four for a float or enum. Two
// floats, a bool and an enum take 13 bytes. It must agree with what GetState writes.
uint64_t ElementPlugin::ParamBytes() const
{
    uint64_t bytes = 0;
    for (const auto& param : params_)
        bytes += std::holds_alternative<DSP::ElementParam<bool>>(param) ? 1 : 4;
    return bytes;
}

void ElementPlugin::GetState(int32_t side, std::vector<uint8_t>& state)
{
    if (!element_)
        return;
    const uint32_t extra = element_->GetExtraBytesSize();
    // An oversized block yields an empty state rather than a cut one. A null element, by contrast,
    // leaves the caller's vector as it was.
    if (extra > kMaxExtraBytes) {
        state.clear();
        return;
    }
    std::vector<uint8_t> blob;
    blob.reserve(static_cast<std::size_t>(ParamBytes()) + 4 + extra);
    for (const auto& param : params_) {
        std::visit(Overloaded {
                       [&](const DSP::ElementParam<float>& p) {
                           // The float travels as its raw bits, so SetState restores exactly the
                           // same value.
                           uint32_t bits;
                           const float value = p.GetValue(side);
                           std::memcpy(&bits, &value, 4);
                           PutLe32(blob, bits);
                       },
                       [&](const DSP::ElementParam<bool>& p) { blob.push_back(p.GetValue(side) ? 1 : 0); },
                       [&](const DSP::ElementParamEnum& p) { PutLe32(blob, p.GetValue(side)); },
                   },
                   param);
    }
    // The length is written even when it is 0, so the blob of an element without extra bytes still
    // ends in four zero bytes.
    PutLe32(blob, extra);
    if (extra > 0) {
        const std::size_t at = blob.size();
        blob.resize(at + extra);
        element_->WriteExtraBytes(blob.data() + at, extra);
    }
    state = std::move(blob);
}

bool ElementPlugin::SetState(int32_t side, uint32_t size, const uint8_t* data)
{
    if (!element_ || (size > 0 && !data))
        return false;
    const uint64_t paramBytes = ParamBytes();
    const bool carriesExtra = element_->HasExtraBytes();
    const uint64_t expectedExtra = element_->GetExtraBytesSize();
    // An element with extra bytes accepts any blob that holds at least the parameters. Otherwise
    // the size must match exactly: 13 parameter bytes and no extra make 17.
    if (carriesExtra ? size < paramBytes : size != paramBytes + 4 + expectedExtra)
        return false;

    // Everything is checked before the first value is set.
    const uint64_t rest = size - paramBytes;
    bool useGiven = false;
    uint32_t extraSize = 0;
    if (rest >= 4) {
        extraSize = Le32(data + paramBytes);
        if (extraSize > kMaxExtraBytes)
            return false;
        // The announced block must lie wholly inside the blob. With 10 bytes left and a length of
        // 8, only 6 follow the length field, so the given bytes are not used.
        useGiven = (carriesExtra || extraSize == expectedExtra) && extraSize <= rest - 4;
    }

    const uint8_t* at = data;
    // Reads in the order GetState wrote. The cursor needs no bounds test because the size check
    // above covers all parameter bytes.
    for (const auto& param : params_) {
        std::visit(Overloaded {
                       [&](const DSP::ElementParam<float>& p) {
                           const uint32_t bits = Le32(at);
                           float value;
                           std::memcpy(&value, &bits, 4);
                           p.SetValue(side, value, 0, side);
                           at += 4;
                       },
                       [&](const DSP::ElementParam<bool>& p) { p.SetValue(side, *at++ != 0, 0, side); },
                       [&](const DSP::ElementParamEnum& p) {
                           p.SetValue(side, Le32(at), 0, side);
                           at += 4;
                       },
                   },
                   param);
    }
    if (useGiven) {
        // Extra bytes go in after the parameters, here and in the fallback below.
        element_->ReadExtraBytes(data + paramBytes + 4, extraSize);
        return true;
    }
    // A blob without usable extra bytes: the element takes back what it holds.
    std::vector<uint8_t> cached(element_->GetCachedExtraBytesSize());
    element_->WriteCachedExtraBytes(cached.data(), static_cast<uint32_t>(cached.size()));
    element_->ReadExtraBytes(cached.data(), static_cast<uint32_t>(cached.size()));
    return true;
}

void ElementPlugin::Reset()
{
    if (element_)
        element_->Reset();
}

void ElementPlugin::Process(uint32_t frames, uint32_t /*channels*/, float** buffers)
{
    if (element_)
        element_->ProcessMainBus(frames, buffers);
}

bool ElementPlugin::ProcessRegion(DSP::RegionSource& source)
{
    return element_ && element_->ProcessRegion(source);
}

// Hosts of another type, and a null host, fail the cast and are skipped.
void ElementPlugin::StoreTransportInfo(const TransportInfo& info)
{
    // Only the standalone's own hosts keep a transport record.
    auto* host = dynamic_cast<DSP::ReferenceElementHost*>(host_);
    if (!host)
        return;
    DSP::HostTimeInfo time;
    time.isPlaying = info.playing;
    // A missing position or tempo leaves the default of the freshly built record; nothing carries
    // over from the previous call.
    if (info.position)
        time.samplePosition = static_cast<int64_t>(*info.position);
    host->SetTimeInfo(time);
    DSP::HostTransport transport;
    if (info.tempo)
        transport.tempo = *info.tempo;
    host->SetTransport(transport);
}

} // namespace Velmar
