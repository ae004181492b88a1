// Text typed into a slider group: any bytes are read without harm, and a value read is finite and
// inside the range, unless it is the special end the text names.
#include "ui/composite/SliderGroup.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    constexpr float kMinusInf = -std::numeric_limits<float>::infinity();
    // The first byte picks the group's rules; the rest is the typed text. The quanta divide the
    // ends of their ranges, so snapped values stay inside.
    struct Rules {
        int scale;
        float minimum, maximum;
        bool special, integers;
        double quantum;
    };
    static const Rules kRules[] = {
        {0, 0.0f, 1.0f, false, false, 0.0},     {0, -60.0f, 0.0f, true, false, 0.0},
        {2, 0.0625f, 16.0f, false, false, 0.0}, {3, 0.01f, 100.0f, false, false, 0.0},
        {0, -1e30f, 1e30f, false, true, 0.0},   {0, 0.0f, 1.0f, false, false, 0.25},
        {7, -100.0f, 100.0f, true, true, 0.5},  {0, 5.0f, 1.0f, false, false, 0.0},
    };
    const Rules& r = kRules[data[0] % (sizeof kRules / sizeof kRules[0])];
    UI::TypedValueRules rules;
    rules.scaleType = r.scale;
    rules.minimum = r.minimum;
    rules.maximum = r.maximum;
    rules.integerValues = r.integers;
    if (r.quantum > 0.0)
        rules.quantum = r.quantum;
    if (r.special) {
        rules.lowSpecial = kMinusInf;
        rules.lowText = String("-Inf");
    }
    const String text(reinterpret_cast<const char*>(data + 1), static_cast<unsigned>(size - 1));
    const std::optional<float> value = UI::SliderGroup::ReadTypedValue(rules, text);
    if (value && !(r.special && *value == kMinusInf)) {
        FUZZ_CHECK(std::isfinite(*value));
        const float high = r.maximum < r.minimum ? r.minimum : r.maximum;
        FUZZ_CHECK(*value >= r.minimum && *value <= high);
    }
    return 0;
}
