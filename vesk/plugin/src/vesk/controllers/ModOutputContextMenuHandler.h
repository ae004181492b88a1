#pragma once

#include "ui/core/PlatformSupportFactory.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/Object.h"
#include "kvbase/util/text/String.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace UI::Native {
class PopupMenu;
}

namespace UI {

// 0-9 for the characters "0" to "9"; nothing for any other.
checked_value<uint32_t> ParseDigit(char c);

// The menu of a modulation source: what it modulates, each removable, and one item that clears
// them all. Lives for one modal menu. UI thread.
class ModOutputContextMenuHandler : public Trackable {
public:
    // (module, input), as the routing names them.
    using Target = std::pair<String, String>;
    using RemoveAction = std::function<void(const String& module, const String& input)>;

    explicit ModOutputContextMenuHandler(Native::NativeWindow owner);
    ~ModOutputContextMenuHandler();

    void AddAssignmentItems(RemoveAction remove, const std::vector<Target>& targets);
    void AddClearAllItem(std::function<void()> clear);
    void Show();
    Native::PopupMenu& GetMenu() const { return *menu_; }

    // "LFO0" shows as "LFO1", "ENV4" as "ENV5", "Pool3" as "Pool4"; other names unchanged.
    static String DisplayName(const String& module);

private:
    Native::NativeWindow owner_;
    std::shared_ptr<Native::PopupMenu> menu_;
    std::shared_ptr<Native::PopupMenu> assignments_;
    bool hasAssignments_ = true;
};

} // namespace UI
