// Text typed into an edit field with a numeric range: any bytes are read without harm, and a
// value read is finite and inside the range.
#include "ui/composite/Edit.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the owner's rules; the rest is the typed text.
    static const UI::Edit::NumericRules kRules[] = {
        {0.0f, 10.0f, 1, false},  {0.0f, 255.0f, 0, true}, {-1e30f, 1e30f, 3, true}, {0.0f, 4294967295.0f, 0, true},
        {-5.5f, -5.5f, 2, false}, {1.0f, 0.0f, 1, true},   {-1.0f, 1.0f, 99, false}, {0.0f, 1.0f, -3, true},
    };
    const UI::Edit::NumericRules& rules = kRules[data[0] % (sizeof kRules / sizeof kRules[0])];
    String text(reinterpret_cast<const char*>(data + 1), static_cast<unsigned>(size - 1));
    std::optional<float> value;
    UI::Edit::ParseNumeric(rules, text, value);
    if (value) {
        FUZZ_CHECK(std::isfinite(*value));
        FUZZ_CHECK(*value >= rules.minimum && *value <= rules.maximum);
    }
    return 0;
}
