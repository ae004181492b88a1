/*
 * Finds a font's file by comparing an upper-cased family and style with the front of each
 * installed font's display name. The platform's font list goes to FindInstalledFontFileIn, which
 * searches it strictly, then loosely, and turns the first match into a path. The result is a path
 * that existed when checked, or empty.
 */
#include "ui/core/InstalledFonts.h"

#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/SpecialFolders.h"
#include "platform/fonts/Fonts.h"

#include <string>

namespace UI {

namespace {

// The first count bytes of the name, upper-cased (ASCII).
std::string Prefix(const String& name, size_t count)
{
    std::string upper(name.CStr(), std::min<size_t>(count, name.Length()));
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

String FileFor(const String& data)
{
    if (data.IsEmpty())
        return String();
    // fontconfig gives absolute paths: those are the file itself.
    if (!Util::Path::IsRelative(data))
        return Util::File::Exists(data) ? data : String();
    for (const String& folder : Util::SpecialFolders::GetFonts()) {
        const String path = Util::Path::Combine(folder, data);
        if (Util::File::Exists(path))
            return path;
    }
    return String();
}

} // namespace

String FindInstalledFontFileIn(const std::vector<InstalledFontEntry>& fonts, const String& faceName, bool bold,
                               bool italic)
{
    if (fonts.empty())
        return String();
    std::string target = Prefix(faceName, faceName.Length());
    if (bold)
        target += " BOLD";
    if (italic)
        target += " ITALIC";
    const size_t n = target.size();
    auto matches = [&](const String& name, bool firstPass) {
        if (Prefix(name, n) != target)
            return false;
        // A styled target already names its style, so both passes accept it on the prefix alone.
        if (bold || italic)
            return true;
        // A plain request must not take a styled face: for ARIAL, n is 5, and the first 10
        // characters of "Arial Bold (TrueType)" give ARIAL BOLD, which is refused.
        if (Prefix(name, n + 5) == target + " BOLD" || Prefix(name, n + 7) == target + " ITALIC")
            return false;
        // The first pass wants ARIAL (TRUETYPE), so "Arial Narrow (TrueType)" can match only in
        // the second.
        return !firstPass || Prefix(name, n + 11) == target + " (TRUETYPE)";
    };
    for (bool firstPass : {true, false}) {
        for (const InstalledFontEntry& font : fonts) {
            // The first match decides: if its file is missing, the result is empty and no later
            // entry is tried.
            if (matches(font.name, firstPass))
                return FileFor(font.data);
        }
    }
    return String();
}

String FindInstalledFontFile(const String& faceName, bool bold, bool italic)
{
    std::vector<InstalledFontEntry> fonts;
    for (const auto& font : Platform::Fonts::ListInstalledFonts())
        fonts.push_back({String(font.name.c_str()), String(font.file.c_str())});
    return FindInstalledFontFileIn(fonts, faceName, bold, italic);
}

} // namespace UI
