#pragma once

#include "kvbase/util/PropertySerializer.h"
#include "kvbase/util/String.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace UI {

class Window;

// The root of one toolkit instance: the property serializer with the built-in types, the
// palette lookups (empty until a palette exists), the stack of windows being drawn and the
// layout folder. UI thread only.
class Canvas {
public:
    explicit Canvas(const String& name);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    virtual ~Canvas() = default;

    String GetName() const { return name_; }
    Util::PropertySerializer& GetPropertySerializer() { return serializer_; }

    std::optional<uint32_t> GetPaletteColor(const String&) const { return std::nullopt; }
    std::optional<uint8_t> GetPaletteAlpha(const String&) const { return std::nullopt; }
    std::optional<bool> GetPaletteBool(const String&) const { return std::nullopt; }
    std::optional<int> GetPaletteInt(const String&) const { return std::nullopt; }

    void PushDrawingWindow(Window* window) { drawing_.push_back(window); }
    // Pops only when window is on top.
    void PopDrawingWindow(Window* window);
    Window* GetDrawingWindow() const { return drawing_.empty() ? nullptr : drawing_.back(); }

    // The folder of layout files inside the resources, without a trailing "/".
    String GetLayoutFolder() const { return layoutFolder_; }
    void SetLayoutFolder(const String& folder) { layoutFolder_ = folder; }

private:
    String name_;
    Util::PropertySerializer serializer_;
    std::vector<Window*> drawing_;
    String layoutFolder_ = "Layouts";
};

} // namespace UI
