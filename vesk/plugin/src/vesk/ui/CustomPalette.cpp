/*
 * Copies stored palette entries from a settings store into a canvas, one value at a time. The
 * prefix of a value's name picks both the way it is read and the setter it goes to, and the rest
 * of the name is the palette key. A scope object shows the wait cursor for as long as the store is
 * read.
 */
#include "vesk/ui/CustomPalette.h"

#include "kvbase/util/ConfigFile.h"
#include "ui/core/Canvas.h"
#include "ui/core/ColorText.h"
#include "ui/platform/PlatformSupportFactory.h"

#include <cstdint>
#include <vector>

namespace UI {

namespace {

// The wait cursor while the store is read; the previous one comes back on every way out.
class WaitCursorScope {
public:
    WaitCursorScope() : previous_(Native::PlatformSupportFactory::Instance().GetCurrentCursor())
    {
        Native::PlatformSupportFactory& platform = Native::PlatformSupportFactory::Instance();
        platform.SetCurrentCursor(platform.LoadStandardCursor(Native::StandardCursor::Wait));
    }
    ~WaitCursorScope() { Native::PlatformSupportFactory::Instance().SetCurrentCursor(previous_); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    Native::NativeCursor previous_;
};

} // namespace

bool LoadCustomPalette(Canvas& canvas, const Util::ConfigFile& settings, const String& enableKey,
                       const String& folderKey)
{
    if (!settings.GetBool(enableKey, false))
        return false;
    // Made after the flag check, so a switched-off palette leaves the cursor alone.
    WaitCursorScope wait;

    std::vector<String> names;
    settings.ListValues(names, folderKey);
    bool found = false;
    for (const String& name : names) {
        const String path = folderKey + "/" + name;
        if (name.StartsWith("Color.")) {
            // An empty default never parses, so an unreadable value leaves the entry too.
            if (const auto color = ColorFromString(settings.GetString(path, String())))
                canvas.SetPaletteColor(name.Mid(6), *color);
        } else if (name.StartsWith("Alpha.")) {
            // The mask keeps the low eight bits and does not clamp: a stored 300 becomes 44, and
            // -1 becomes 255.
            canvas.SetPaletteAlpha(name.Mid(6), static_cast<uint8_t>(settings.GetInt(path, 0) & 0xFF));
        } else if (name.StartsWith("Bool.")) {
            canvas.SetPaletteBool(name.Mid(5), settings.GetBool(path, false));
        } else if (name.StartsWith("Int.")) {
            canvas.SetPaletteInt(name.Mid(4), settings.GetInt(path, 0));
        } else {
            continue;
        }
        // Reached for a colour that did not parse too, so true does not prove that an entry
        // changed.
        found = true;
    }
    return found;
}

} // namespace UI
