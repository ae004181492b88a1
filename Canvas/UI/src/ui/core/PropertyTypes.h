#pragma once

namespace Util {
class PropertySerializer;
}

namespace UI {

// The type names of window properties; a property's type name picks its text conversion.
namespace PropertyType {
inline constexpr const char* kInt = "Int";                // int
inline constexpr const char* kUInt = "UInt";              // unsigned
inline constexpr const char* kPoint = "Point";            // UI::Point
inline constexpr const char* kSize = "Size";              // UI::Size
inline constexpr const char* kRect = "Rect";              // UI::Rect
inline constexpr const char* kString = "String";          // String
inline constexpr const char* kKeyPath = "KeyPath";        // String: dotted controller key path
inline constexpr const char* kImage = "Image";            // String: resource path of an image
inline constexpr const char* kFloat = "Float";            // float
inline constexpr const char* kBool = "Bool";              // bool
inline constexpr const char* kFloatRange = "Float Range"; // value_range<float>
inline constexpr const char* kColor = "Color";            // unsigned ARGB
inline constexpr const char* kCommandID = "CommandID";    // String: name of a command
} // namespace PropertyType

// Registers the thirteen conversions above, in that order. The canvas calls it last in its
// construction. Floats are always written with "." so that layouts read back on any locale.
void RegisterBuiltInPropertyTypes(Util::PropertySerializer& serializer);

} // namespace UI
