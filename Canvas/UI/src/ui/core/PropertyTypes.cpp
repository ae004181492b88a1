/*
 * Gives each property type name a pair of functions, one writing a value as text and one reading
 * it back. Readers answer unusable text with an empty checked_value, and one bad part makes the
 * whole value invalid. Points, sizes, rectangles and ranges share ReadPieces, which splits at
 * commas and hands each piece to a number reader. Several names share one C++ type, such as the
 * four text names and the two unsigned ones, so the name and not the type tells the conversions
 * apart.
 */
#include "ui/core/PropertyTypes.h"

#include "kvbase/util/PropertySerializer.h"
#include "kvbase/util/ValueRange.h"
#include "ui/core/ColorText.h"
#include "ui/core/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace UI {

namespace {

// Cut at every ","; empty pieces stay and nothing is trimmed (the number readers skip spaces).
template <size_t N, typename V>
std::optional<std::array<V, N>> ReadPieces(const String& text, checked_value<V> (*read)(const String&))
{
    std::vector<String> pieces;
    text.Split(',', pieces);
    // The count must match exactly: "1, 2, 3" has three pieces and is refused as a point, rather
    // than read as its first two numbers.
    if (pieces.size() != N)
        return std::nullopt;
    std::array<V, N> values {};
    for (size_t i = 0; i < N; ++i) {
        const checked_value<V> value = read(pieces[i]);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    return values;
}

// A free function because ReadPieces takes a plain function pointer and ToInt is a member of
// String.
checked_value<int> ReadInt(const String& text)
{
    return text.ToInt();
}

String WriteFloat(float value)
{
    return StringDetail::FormatFloating(value, -1, {}, '.');
}

checked_value<float> ReadFloat(const String& text)
{
    return text.ToFloat();
}

checked_value<bool> ReadBool(const String& text)
{
    // Case is ignored but nothing else is: "TRUE" reads as true, while "1" and " true" are
    // invalid.
    const String lower = text.ToLower();
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    return {};
}

// Writers return a checked_value too, so the type leaves room for a value that has no text.
template <typename T> using Writer = std::function<checked_value<String>(const T&)>;
template <typename T> using Reader = std::function<checked_value<T>(const String&)>;

// Text passes unchanged both ways. Paths and command names are not checked here, so a wrong one
// only shows where it is used.
void RegisterText(Util::PropertySerializer& serializer, const char* typeName)
{
    serializer.RegisterType<String>(typeName, Writer<String>([](const String& text) { return text; }),
                                    Reader<String>([](const String& text) { return text; }));
}

} // namespace

void RegisterBuiltInPropertyTypes(Util::PropertySerializer& serializer)
{
    serializer.RegisterType<int>(PropertyType::kInt, Writer<int>([](const int& v) { return String::Number(v); }),
                                 Reader<int>(ReadInt));
    serializer.RegisterType<unsigned>(PropertyType::kUInt,
                                      Writer<unsigned>([](const unsigned& v) { return String::NumberUnsigned(v); }),
                                      Reader<unsigned>([](const String& text) { return text.ToUnsigned(); }));
    serializer.RegisterType<Point>(
        PropertyType::kPoint, Writer<Point>([](const Point& p) { return String("%1, %2").ArgInt(p.x).ArgInt(p.y); }),
        Reader<Point>([](const String& text) -> checked_value<Point> {
            const auto v = ReadPieces<2>(text, ReadInt);
            return v ? checked_value<Point>(Point {(*v)[0], (*v)[1]}) : checked_value<Point>();
        }));
    serializer.RegisterType<Size>(PropertyType::kSize, Writer<Size>([](const Size& s) {
                                      return String("%1, %2").ArgInt(s.width).ArgInt(s.height);
                                  }),
                                  Reader<Size>([](const String& text) -> checked_value<Size> {
                                      const auto v = ReadPieces<2>(text, ReadInt);
                                      return v ? checked_value<Size>(Size {(*v)[0], (*v)[1]}) : checked_value<Size>();
                                  }));
    // The text holds left, top, width and height, while Rect stores inclusive sides in the order
    // left, right, top, bottom. "10, 5, 20, 10" therefore reads as right = 10 + 20 - 1 = 29 and
    // bottom = 5 + 10 - 1 = 14.
    serializer.RegisterType<Rect>(
        PropertyType::kRect, Writer<Rect>([](const Rect& r) {
            return String("%1, %2, %3, %4").ArgInt(r.left).ArgInt(r.top).ArgInt(r.Width()).ArgInt(r.Height());
        }),
        Reader<Rect>([](const String& text) -> checked_value<Rect> {
            const auto v = ReadPieces<4>(text, ReadInt);
            if (!v)
                return {};
            const auto [x, y, w, h] = *v;
            // The far sides must fit an int: a text beyond 32 bits is invalid, not wrapped.
            const long long right = static_cast<long long>(x) + w - 1;
            const long long bottom = static_cast<long long>(y) + h - 1;
            // With x = 2147483647 a width of 1 still fits, but a width of 2 gives 2147483648 and
            // the text is refused.
            if (right < INT32_MIN || right > INT32_MAX || bottom < INT32_MIN || bottom > INT32_MAX)
                return {};
            // A width or height of 0 is accepted and puts the far side one before the near one,
            // which is an empty rectangle.
            return Rect {x, static_cast<int>(right), y, static_cast<int>(bottom)};
        }));
    RegisterText(serializer, PropertyType::kString);
    RegisterText(serializer, PropertyType::kKeyPath);
    RegisterText(serializer, PropertyType::kImage);
    serializer.RegisterType<float>(PropertyType::kFloat, Writer<float>(WriteFloat), Reader<float>(ReadFloat));
    serializer.RegisterType<bool>(PropertyType::kBool,
                                  Writer<bool>([](const bool& b) { return String(b ? "true" : "false"); }),
                                  Reader<bool>(ReadBool));
    serializer.RegisterType<value_range<float>>(
        PropertyType::kFloatRange, Writer<value_range<float>>([](const value_range<float>& r) {
            return String("%1, %2").Arg(WriteFloat(r.first)).Arg(WriteFloat(r.last));
        }),
        Reader<value_range<float>>([](const String& text) -> checked_value<value_range<float>> {
            const auto v = ReadPieces<2>(text, ReadFloat);
            if (!v)
                return {};
            // The ends may come in either order: "5, 2" is stored as 2 to 5, so first is not above
            // last after reading ordinary numbers.
            const float a = (*v)[0];
            const float b = (*v)[1];
            // Equal numbers keep their order, so "-0, 0" writes back as it reads.
            return b < a ? value_range<float> {b, a} : value_range<float> {a, b};
        }));
    // Uses the same C++ type as kUInt but with colour text, so a colour property must be
    // registered under this name to be read as one.
    serializer.RegisterType<unsigned>(PropertyType::kColor,
                                      Writer<unsigned>([](const unsigned& c) { return ColorToString(c, false); }),
                                      Reader<unsigned>(ColorFromString));
    RegisterText(serializer, PropertyType::kCommandID);
}

} // namespace UI
