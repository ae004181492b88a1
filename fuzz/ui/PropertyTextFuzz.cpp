// Property text of layout files: every built-in reader takes any text without harm, and what a
// reader accepts writes a text that reads back to the same value and writes the same again.
#include "kvbase/util/PropertySerializer.h"
#include "kvbase/util/ValueRange.h"
#include "ui/core/Canvas.h"
#include "ui/core/ColorText.h"
#include "ui/core/Geometry.h"
#include "ui/core/PropertyTypes.h"

#include "support/FuzzCheck.h"

#include <any>
#include <cstdint>

namespace {

using namespace UI::PropertyType;

const char* const kTypes[] = {kInt,   kUInt,  kPoint, kSize,       kRect,  kString,   kKeyPath,
                              kImage, kFloat, kBool,  kFloatRange, kColor, kCommandID};

// A value of the type's held kind, so the holder accepts what the reader gives.
std::any Initial(const char* type)
{
    const String name(type);
    if (name == kInt)
        return 0;
    if (name == kUInt || name == kColor)
        return 0u;
    if (name == kPoint)
        return UI::Point {};
    if (name == kSize)
        return UI::Size {};
    if (name == kRect)
        return UI::Rect {};
    if (name == kFloat)
        return 0.0f;
    if (name == kBool)
        return false;
    if (name == kFloatRange)
        return value_range<float> {};
    return String();
}

checked_value<String> ReadAndWrite(UI::Canvas& canvas, const char* type, const String& text)
{
    Util::PropertyHolder holder;
    holder.AddPropertyValue("P", type, Initial(type));
    if (!canvas.GetPropertySerializer().DeserializeProperty(holder, "P", type, text))
        return {};
    const auto [name, entry] = holder.GetPropertyEntry("P");
    FUZZ_CHECK(entry.InLayout);
    String outName, outType, written;
    FUZZ_CHECK(canvas.GetPropertySerializer().SerializeProperty(name, entry, outName, outType, written));
    FUZZ_CHECK(outType == type);
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static UI::Canvas canvas("Fuzz");
    const char* type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const String text(reinterpret_cast<const char*>(data + 1), static_cast<unsigned>(size - 1));

    const checked_value<String> written = ReadAndWrite(canvas, type, text);
    if (written) {
        const checked_value<String> again = ReadAndWrite(canvas, type, *written);
        FUZZ_CHECK(again.IsValid());
        FUZZ_CHECK(*again == *written);
    }

    const checked_value<unsigned> color = UI::ColorFromString(text);
    if (color) {
        FUZZ_CHECK(UI::ColorFromString(UI::ColorToString(*color, true)) == color);
        FUZZ_CHECK(UI::ColorFromString(UI::ColorToString(*color, false)) == color);
    }
    return 0;
}
