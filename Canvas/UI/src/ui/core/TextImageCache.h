#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace UI {

class DIBits;
class Window;

// Finished text images of the text-caching windows, per window, then font key, then
// (text, colour). Nothing is dropped. UI thread only.
class TextImageCache {
public:
    std::shared_ptr<DIBits> Lookup(const Window* window, uint32_t fontKey, const String& text, uint32_t color) const;
    void Store(const Window* window, uint32_t fontKey, const String& text, uint32_t color,
               std::shared_ptr<DIBits> image);
    // Drops a window's images (the window is going).
    void Forget(const Window* window) { windows_.erase(window); }

private:
    using Images = std::map<std::pair<std::string, uint32_t>, std::shared_ptr<DIBits>>;
    std::map<const Window*, std::map<uint32_t, Images>> windows_;
};

} // namespace UI
