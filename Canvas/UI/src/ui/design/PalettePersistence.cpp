/*
 * Moves a canvas palette to and from a settings store, and writes it out as source text. Each
 * entry is one value in a folder, named by a kind prefix and the entry's name, and a separate flag
 * says whether the stored palette is used. Saving sets that flag, loading does nothing without it,
 * and clearing turns it off and deletes the entries. The prefixes written by saving must match
 * those that loading and clearing look for.
 */
#include "ui/design/PalettePersistence.h"

#include "kvbase/util/io/ConfigFile.h"
#include "ui/core/Canvas.h"
#include "ui/core/ColorText.h"
#include "ui/core/PlatformSupportFactory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace UI {

namespace {

// The wait cursor while the store is read; the previous one comes back on every way out.
class WaitCursorScope {
public:
    // The initialiser reads the current cursor before the body replaces it, so the destructor has
    // the right one to restore.
    WaitCursorScope() : previous_(Native::PlatformSupportFactory::Instance().GetCurrentCursor())
    {
        Native::PlatformSupportFactory& platform = Native::PlatformSupportFactory::Instance();
        platform.SetCurrentCursor(platform.LoadStandardCursor(Native::StandardCursor::Wait));
    }
    ~WaitCursorScope() { Native::PlatformSupportFactory::Instance().SetCurrentCursor(previous_); }
    // A copy would restore the cursor a second time, and too early.
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    Native::NativeCursor previous_;
};

// ClearPaletteSettings deletes by these prefixes; a kind added to saving and loading has to be
// added here too.
constexpr std::array<const char*, 4> kPrefixes {"Color.", "Alpha.", "Bool.", "Int."};

// Entry names become part of a path joined with "/", so a name containing a slash or backslash is
// left out of the save.
bool IsStorableName(const String& name)
{
    return !name.IndexOf('/') && !name.IndexOf('\\');
}

// Looks at the low byte only, so 0xff12 gives "12".
String Hex2(unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    const char text[] = {digits[(value >> 4) & 15], digits[value & 15], 0};
    return String(text);
}

// Writes the title and the closing blank line even when there are no names, so the four sections
// are always present.
void AddSourceSection(String& text, const char* title, const std::vector<String>& names,
                      const std::function<String(const String&)>& line)
{
    text += String("\t// ") + title + "\n";
    for (const String& name : names)
        text += line(name);
    text += "\t\n";
}

void AddSourceFrame(String& text, const char* middle)
{
    const String rule = String("\t//- ") + String(std::string(73, '-').c_str()) + ";\n";
    text += rule + "\t//\t" + middle + "\n" + rule;
}

} // namespace

// Overlays the stored values on the canvas: entries that the store doesn't mention keep what they
// have. Returns true if the folder held at least one name with a known prefix.
bool LoadCustomPalette(Canvas& canvas, const Util::ConfigFile& settings, const String& enableKey,
                       const String& folderKey)
{
    // A missing flag reads as false, so without a saved palette the canvas is left alone.
    if (!settings.GetBool(enableKey, false))
        return false;
    WaitCursorScope wait;

    std::vector<String> names;
    settings.ListValues(names, folderKey);
    bool found = false;
    for (const String& name : names) {
        const String path = folderKey + "/" + name;
        // Mid drops the prefix, so its argument has to equal the prefix length: 6 for "Color." and
        // "Alpha.", 5 for "Bool.", 4 for "Int.".
        if (name.StartsWith("Color.")) {
            // An empty default never parses, so an unreadable value leaves the entry too.
            if (const auto color = ColorFromString(settings.GetString(path, String())))
                canvas.SetPaletteColor(name.Mid(6), *color);
        } else if (name.StartsWith("Alpha.")) {
            // Keeps the low eight bits, so a stored 300 is read as 44.
            canvas.SetPaletteAlpha(name.Mid(6), static_cast<uint8_t>(settings.GetInt(path, 0) & 0xFF));
        } else if (name.StartsWith("Bool.")) {
            canvas.SetPaletteBool(name.Mid(5), settings.GetBool(path, false));
        } else if (name.StartsWith("Int.")) {
            canvas.SetPaletteInt(name.Mid(4), settings.GetInt(path, 0));
        } else {
            continue;
        }
        // Counts the name, not the value: a colour that didn't parse sets this as well.
        found = true;
    }
    return found;
}

} // namespace UI

namespace UI {

void SavePaletteToSettings(const Canvas& canvas, Util::ConfigFile& settings, const String& enableKey,
                           const String& folderKey)
{
    WaitCursorScope wait;
    settings.SetBool(enableKey, true);
    std::vector<String> names;
    // Lists the names of one kind through the given Canvas member, drops those that can't be
    // stored and hands the rest to write with their full path. The names vector is shared between
    // the calls, so it is emptied first.
    const auto each = [&](void (Canvas::*list)(std::vector<String>&) const, const char* prefix, auto write) {
        names.clear();
        (canvas.*list)(names);
        for (const String& name : names)
            if (IsStorableName(name))
                write(folderKey + "/" + prefix + name, name);
    };
    each(&Canvas::ListPaletteColorNames, "Color.", [&](const String& path, const String& name) {
        // A name that has no value writes nothing, rather than a made-up default.
        if (const auto color = canvas.GetPaletteColor(name))
            settings.SetString(path, ColorToString(*color, true));
    });
    each(&Canvas::ListPaletteAlphaNames, "Alpha.", [&](const String& path, const String& name) {
        if (const auto alpha = canvas.GetPaletteAlpha(name))
            settings.SetInt(path, *alpha);
    });
    each(&Canvas::ListPaletteBoolNames, "Bool.", [&](const String& path, const String& name) {
        if (const auto value = canvas.GetPaletteBool(name))
            settings.SetBool(path, *value);
    });
    each(&Canvas::ListPaletteIntNames, "Int.", [&](const String& path, const String& name) {
        if (const auto value = canvas.GetPaletteInt(name))
            settings.SetInt(path, *value);
    });
}

void ClearPaletteSettings(Util::ConfigFile& settings, const String& enableKey, const String& folderKey)
{
    settings.SetBool(enableKey, false);
    std::vector<String> names;
    settings.ListValues(names, folderKey);
    // The names were collected beforehand, so deleting doesn't disturb the loop. Values without a
    // known prefix stay in the folder.
    for (const String& name : names)
        for (const char* prefix : kPrefixes)
            if (name.StartsWith(prefix)) {
                settings.DeleteValue(folderKey + "/" + name);
                break;
            }
}

// Builds one setter call per entry, grouped by kind, with plain "\n" line ends;
// PaletteEditor::OnExportCode converts those for the clipboard.
String MakePaletteSourceText(const Canvas& canvas)
{
    String text;
    AddSourceFrame(text, "Begin pasted code from palette editor");
    std::vector<String> names;
    canvas.ListPaletteColorNames(names);
    AddSourceSection(text, "Colors", names, [&](const String& name) {
        // Splits the colour into bytes, with the alpha last and in decimal: 0xff12ab34 under the
        // name "Edge" gives SetColor( "Edge", MakePixel(0x12,0xAB,0x34,255) ).
        const uint32_t c = canvas.GetPaletteColor(name).value_or(0);
        return String("\tSetColor( \"%1\", MakePixel(0x%2,0x%3,0x%4,%5) );\n")
            .Arg(name)
            .Arg(Hex2(c >> 16))
            .Arg(Hex2(c >> 8))
            .Arg(Hex2(c))
            .ArgUInt(c >> 24);
    });
    // The same vector serves all four sections, so it is emptied before each new list.
    names.clear();
    canvas.ListPaletteAlphaNames(names);
    AddSourceSection(text, "Alphas", names, [&](const String& name) {
        return String("\tSetAlpha( \"%1\", %2 );\n").Arg(name).ArgUInt(canvas.GetPaletteAlpha(name).value_or(0));
    });
    names.clear();
    canvas.ListPaletteBoolNames(names);
    AddSourceSection(text, "Bools", names, [&](const String& name) {
        return String("\tSetBool( \"%1\", %2 );\n")
            .Arg(name)
            .Arg(String(canvas.GetPaletteBool(name).value_or(false) ? "true" : "false"));
    });
    names.clear();
    canvas.ListPaletteIntNames(names);
    AddSourceSection(text, "Ints", names, [&](const String& name) {
        return String("\tSetInt( \"%1\", %2 );\n").Arg(name).ArgInt(canvas.GetPaletteInt(name).value_or(0));
    });
    AddSourceFrame(text, "End pasted code from palette editor");
    return text;
}

} // namespace UI
