#pragma once

#include "dsp/element/ElementParam.h"
#include "dsp/element/ElementParamEnum.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace Preset {

// (element name, parameter id), ordered by element name first.
using ParamKey = std::pair<String, String>;

// One saved parameter: its value when one is stored, its category (empty: none)
// and the live parameter it belongs to.
template <typename T, typename Ref = DSP::ElementParam<T>> struct PresetParam {
    checked_value<T> value;
    String category;
    Ref param;
};

using PresetFloatParam = PresetParam<float>;
using PresetBoolParam = PresetParam<bool>;
using PresetEnumParam = PresetParam<uint32_t, DSP::ElementParamEnum>;

// The kinds in their numbered order: 0 float, 1 bool, 2 enumerated.
using PresetParamVariant = std::variant<PresetFloatParam, PresetBoolParam, PresetEnumParam>;
using PresetParamMap = std::map<ParamKey, PresetParamVariant>;

struct ExtraBytesEntry {
    std::vector<uint8_t> bytes;
    String category;
};

struct PresetSlider {
    String name;
    int32_t id = 0;
    int32_t scale = 0;
    float min = 0.0f;
    float max = 0.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
    bool biDirectional = false;
};

struct PresetCheckBox {
    String name;
    int32_t id = 0;
    bool value = false;
};

// The in-memory form of one preset. A value type: copies are deep.
// UI thread.
class PresetContents {
public:
    PresetContents();
    PresetContents(const PresetContents& other);
    PresetContents(PresetContents&& other) noexcept;
    PresetContents& operator=(const PresetContents& other);
    PresetContents& operator=(PresetContents&& other) noexcept;
    ~PresetContents();

    PresetParamMap& Params() { return *params_; }
    const PresetParamMap& Params() const { return *params_; }

    std::map<String, ExtraBytesEntry> extraBytes;
    std::map<String, bool> categories;
    std::vector<PresetSlider> sliders;
    std::vector<PresetCheckBox> checkBoxes;

private:
    // Never null, also after a move.
    std::unique_ptr<PresetParamMap> params_;
};

} // namespace Preset
