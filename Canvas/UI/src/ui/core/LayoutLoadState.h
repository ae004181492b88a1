#pragma once

#include "ui/core/Layout.h"

#include <algorithm>
#include <vector>

namespace UI::Layout {

// What one load has done so far: the layouts being applied (outermost first), so that a
// layout naming itself again is refused, and the windows it has reached.
struct LoadState {
    std::vector<String> applying;
    int windows = 0;

    bool CanEnter(const String& path) const
    {
        return static_cast<int>(applying.size()) < kMaxNesting &&
               std::find(applying.begin(), applying.end(), path) == applying.end();
    }
};

// Enters a layout for the lifetime of the scope; Entered() is false when refused.
class ApplyingScope {
public:
    ApplyingScope(LoadState& state, const String& path) : state_(state), entered_(state.CanEnter(path))
    {
        if (entered_)
            state_.applying.push_back(path);
    }
    ~ApplyingScope()
    {
        if (entered_)
            state_.applying.pop_back();
    }
    ApplyingScope(const ApplyingScope&) = delete;
    ApplyingScope& operator=(const ApplyingScope&) = delete;
    bool Entered() const { return entered_; }

private:
    LoadState& state_;
    bool entered_;
};

bool ApplyDocumentIn(LoadState& state, const String& folder, const tinyxml2::XMLDocument& document, Frame* frame,
                     Window* window);
bool LoadIn(LoadState& state, const String& folder, const String& relativePath, Frame* frame, Window* window);
bool LoadFromFileIn(LoadState& state, const String& path, Frame* frame, Window* window);

} // namespace UI::Layout
