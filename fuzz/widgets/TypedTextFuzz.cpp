// Text typed into the product's widgets: any bytes are read without harm, and what is read is
// in range.
#include "vesk/widgets/MIDIMapControl.h"

#include "support/FuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const String text(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    if (const std::optional<unsigned> number = UI::MIDIMapControl::ParseControllerText(text))
        FUZZ_CHECK(*number < 128);
    return 0;
}
