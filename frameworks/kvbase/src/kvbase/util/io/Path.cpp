/*
 * Converts and takes apart paths as text, accepting both "/" and "\" as separators. Two chains
 * carry most of the work: Normalize and AsFolder expand "~" and relative paths through ExpandHome,
 * while the native and canonical forms run GetLongPath, then Simplify, which rests on
 * ResolveDotDot. The second chain does not expand anything, so a path that may start with "~" has
 * to be normalized first. The file system is touched only by the existence test in GetLongPath;
 * the home and current folders come from the platform layer. There is no shared state.
 */
#include "kvbase/util/io/Path.h"

#include "platform/os/SpecialFolders.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace Util::Path {

namespace {

std::string ToStd(const String& text)
{
    return text.IsEmpty() ? std::string() : std::string(text.Data(), text.Length());
}

String FromStd(const std::string& text)
{
    return String(text.c_str(), static_cast<unsigned>(text.size()));
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

// A root consists of separators only and becomes empty here, so callers that must tell "/" from ""
// check before or after.
void StripTrailingSeparators(std::string& text)
{
    while (!text.empty() && IsSeparator(text.back()))
        text.pop_back();
}

std::string WithSlashes(std::string text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

// The text without a leading "\\?\" (in either separator spelling). The prefix alone names
// nothing, least of all the root: it stays as text.
std::string WithoutLongPrefix(const std::string& text)
{
    // "\\?\C:\x" becomes "C:\x"; the size test keeps a bare prefix, which is exactly 4 characters
    // long.
    if (text.size() > 4 && IsSeparator(text[0]) && IsSeparator(text[1]) && text[2] == '?' && IsSeparator(text[3]))
        return text.substr(4);
    return text;
}

bool PathExists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// Native and canonical forms: a trailing "/" goes, but the root keeps it.
String WithoutFolderSeparator(const String& original, const String& simplified)
{
    std::string text = ToStd(simplified);
    // Simplify yields "/" for an empty path as well, so the original decides whether the result is
    // the root or nothing.
    if (text == "/")
        return original.IsEmpty() ? String("") : String("/");
    if (!text.empty() && IsSeparator(text.back()))
        text.pop_back();
    return FromStd(text);
}

} // namespace

// Only a leading separator makes a path absolute, so "~/a" and "C:/a" count as relative. An empty
// path does not.
bool IsRelative(String path)
{
    if (path.IsEmpty())
        return false;
    return !IsSeparator(path.CStr()[0]);
}

// With HOME set to "/home/u", "~/a" becomes "/home/u/a" and "~" becomes "/home/u/". "~name" is not
// a home reference and is placed under the current folder like other relative paths. Absolute
// paths come back unchanged.
String ExpandHome(String path)
{
    std::string text = ToStd(path);
    if (text == "~")
        text = "~/";
    if (text.size() >= 2 && text[0] == '~' && IsSeparator(text[1])) {
        auto home = Platform::Os::GetEnvironment("HOME");
        return FromStd((home ? *home : std::string()) + "/" + text.substr(2));
    }
    if (IsRelative(path)) {
        auto current = Platform::Os::CurrentFolder();
        return FromStd((current ? *current : std::string()) + "/" + text);
    }
    return path;
}

// Expands only; ".." and doubled separators stay in the result. The test keeps a text with nothing
// left after Simplified() from being expanded to a path in the current folder.
String Normalize(String path)
{
    if (path.Simplified().IsEmpty())
        return String();
    return ExpandHome(path);
}

String ValueFromText(String text, bool asFolder)
{
    return asFolder ? AsFolder(text) : Normalize(text);
}

String AsFolder(String path)
{
    if (path.Simplified().IsEmpty())
        return String();
    std::string text = ToStd(ExpandHome(path));
    // An existing trailing separator of either kind is kept, so a second one is not added.
    if (text.empty() || !IsSeparator(text.back()))
        text += '/';
    return FromStd(text);
}

// Joins the texts as they are: "/a/" and "b" give "/a/b", but "/a" and "b" give "/ab". The folder
// must already end with a separator, as AsFolder ensures.
String Combine(String folder, String relative)
{
    return Normalize(folder + relative);
}

String ToBackslashes(String path)
{
    if (path.IsEmpty())
        return path;
    return path.ReplaceChar('/', '\\');
}

String ToForwardSlashes(String path)
{
    if (path.IsEmpty())
        return path;
    return path.ReplaceChar('\\', '/');
}

// Works on the text alone, so ".." after a link drops the link's name and does not follow it.
// "/a/b/../c" gives "/a/c", "/../x" gives "/x", "../x" stays, and "a/.." gives ".". A "." segment
// is kept.
String ResolveDotDot(String path)
{
    if (path.IsEmpty())
        return path;
    std::string text = WithSlashes(WithoutLongPrefix(ToStd(path)));
    // Taken before the stripping, which would leave nothing to tell a root by.
    bool allSeparators = !text.empty() && text.find_first_not_of('/') == std::string::npos;
    StripTrailingSeparators(text);
    if (allSeparators)
        return String("/");
    if (text.empty())
        return FromStd(text);

    // Exactly two leading separators make a network root; three or more are the root (POSIX),
    // and keeping "//" there could turn "///?/x" into a long-path prefix when read again.
    std::string root;
    if (StartsWith(text, "//") && (text.size() == 2 || text[2] != '/'))
        root = "//";
    else if (text[0] == '/')
        root = "/";

    std::vector<std::string> segments;
    std::size_t start = root.size();
    while (start < text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string segment = text.substr(start, end - start);
        start = end + 1;
        // Doubled separators produce empty segments; skipping them collapses "a//b" to "a/b".
        if (segment.empty())
            continue;
        if (segment == "..") {
            // ".." takes back the name before it; at the root it stays at the root (POSIX);
            // it never cancels "." or another "..".
            if (!segments.empty() && segments.back() != ".." && segments.back() != ".") {
                segments.pop_back();
                continue;
            }
            if (segments.empty() && !root.empty())
                continue;
        }
        segments.push_back(std::move(segment));
    }

    // Everything was cancelled: a relative path then names the current folder, and a network path
    // such as "//server/.." falls back to the plain root.
    if (segments.empty())
        return String(root.empty() ? "." : "/");
    // "//?/x" would read as the long-path prefix next time; the "." keeps it naming what it named.
    if (root == "//" && segments.size() > 1 && segments[0] == "?")
        segments.insert(segments.begin(), ".");
    std::string result = root;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            result += '/';
        result += segments[i];
    }
    return FromStd(result);
}

// Ends every result with one "/", so two spellings of a folder compare equal. The loop takes back
// the slash added to a root; an empty path gives "/" as well.
String Simplify(String path)
{
    std::string text = ToStd(ResolveDotDot(path)) + "/";
    while (text.size() >= 2 && text[text.size() - 1] == '/' && text[text.size() - 2] == '/')
        text.pop_back();
    return FromStd(text);
}

// A path that does not exist is returned exactly as given, backslashes and prefix included;
// callers run Simplify afterwards to even that out. Network paths skip the existence test.
String GetLongPath(String path)
{
    std::string text = WithSlashes(WithoutLongPrefix(ToStd(path)));
    StripTrailingSeparators(text);
    if (text.empty())
        return path;
    if (StartsWith(text, "//"))
        return FromStd(text);
    // No short names here: an existing path is already its long form.
    return PathExists(text) ? FromStd(text) : path;
}

// "/a/b/" gives "/a/b", "/" stays "/" and an empty path stays empty.
String ToNative(String path)
{
    return WithoutFolderSeparator(path, Simplify(GetLongPath(path)));
}

String ToNativeFolder(String path)
{
    return Simplify(GetLongPath(path));
}

String ToCanonical(String path)
{
    return WithoutFolderSeparator(path, Simplify(GetLongPath(path)));
}

String ToCanonicalFolder(String path)
{
    return Simplify(GetLongPath(path));
}

// Compares spellings, not files: two links to one file differ, and so do "a" and "./a". The first
// comparison avoids the file system access of the second.
bool IsSame(String a, String b)
{
    if (Simplify(a) == Simplify(b))
        return true;
    return Simplify(GetLongPath(a)) == Simplify(GetLongPath(b));
}

// "/a/b/" gives "/a", "/a" gives "/", "C:/x" and "C:x" give "C:/", and a bare name gives ".". The
// root is its own parent.
String GetParent(String path)
{
    std::string text = ToStd(path);
    bool hadText = !text.empty();
    StripTrailingSeparators(text);
    if (text.empty() && hadText)
        return String("/");
    std::size_t separator = text.find_last_of("/\\");
    if (separator == 0)
        return String("/");
    // The separator right after a drive letter belongs to the drive's root, so it is kept in the
    // result.
    if (separator == 2 && text[1] == ':')
        return FromStd(text.substr(0, 3));
    if (separator != std::string::npos)
        return FromStd(text.substr(0, separator));
    if (text.size() >= 2 && text[1] == ':')
        return FromStd(text.substr(0, 2) + "/");
    return String(".");
}

String GetParentFolder(String path)
{
    // GetParent would answer "." here, which AsFolder would expand to the current folder.
    if (path.IsEmpty())
        return String();
    return AsFolder(GetParent(path));
}

// Trailing separators are ignored, so "/a/b/" gives "b"; the root has no name and gives an empty
// text.
String GetFileName(String path)
{
    std::string text = ToStd(path);
    StripTrailingSeparators(text);
    std::size_t separator = text.find_last_of("/\\");
    if (separator != std::string::npos)
        return FromStd(text.substr(separator + 1));
    if (text.size() >= 2 && text[1] == ':')
        return FromStd(text.substr(2));
    return FromStd(text);
}

// Cuts at the last dot: "a.tar.gz" gives "a.tar" and ".profile" gives an empty text. Pass a bare
// name, as GetBaseName does, since a dot in a folder part would be found too.
String StripExtension(String name)
{
    std::string text = ToStd(name);
    std::size_t dot = text.rfind('.');
    if (dot == std::string::npos)
        return name;
    return FromStd(text.substr(0, dot));
}

String GetBaseName(String path)
{
    return StripExtension(GetFileName(path));
}

String GetExtension(String path)
{
    // Reduced to the file name first, so the dot in "/a.b/c" is not taken for an extension.
    std::string name = ToStd(GetFileName(path));
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return String("");
    return FromStd(name.substr(dot + 1));
}

bool IsRoot(String path)
{
    if (path.IsEmpty())
        return true;
    std::string text = ToStd(Simplify(path));
    // Simplify has added the trailing slash, so "C:" and "C:\" both arrive as the three characters
    // "C:/".
    return text == "/" || (text.size() == 3 && text[1] == ':');
}

String GetDisplayName(String path)
{
    if (path.IsEmpty())
        return String();
    // A drive root counts as relative and so gets no display name; "/" is shown as it is.
    if (IsRoot(path))
        return IsRelative(path) ? String() : path;
    // Expanding first lets "~" show the home folder's own name, such as "u" for "/home/u".
    return GetFileName(Normalize(path));
}

String ToFileUrl(String path)
{
    if (path.IsEmpty() || IsRelative(path))
        return String();
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : WithSlashes(ToStd(path))) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    // The longest URL the interface ever handed out.
    if (url.size() > 2084)
        return String();
    return FromStd(url);
}

} // namespace Util::Path
