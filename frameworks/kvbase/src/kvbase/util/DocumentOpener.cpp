/*
 * Hands web addresses and local HTML or PDF documents to the desktop's opener. Each target passes
 * through OpenableForm, which either refuses it or gives the exact text to open; CanShellOpen
 * stops there and ShellOpen goes on to the desktop. OpenDocument turns a path into a file URL or a
 * native path, adds a help anchor for HTML, and then calls ShellOpen, so its targets meet the same
 * checks.
 */
#include "kvbase/util/DocumentOpener.h"

#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "platform/os/DesktopOpen.h"

#include <string>

namespace Util {

namespace {

std::string ToStd(const String& text)
{
    return text.IsEmpty() ? std::string() : std::string(text.Data(), text.Length());
}

String FromStd(const std::string& text)
{
    return String(text.c_str(), unsigned(text.size()));
}

bool HasDocumentEnding(const String& path)
{
    const String lower = path.ToLower();
    return lower.EndsWith(String(".html")) || lower.EndsWith(String(".htm")) || lower.EndsWith(String(".pdf"));
}

// An existing file (not a folder) of a type we open.
bool IsOpenableDocument(const String& path)
{
    return !path.IsEmpty() && HasDocumentEnding(path) && File::Exists(path) && !Dir::Exists(path);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The local path of a "file://" URL without its query and anchor; null when it
// names no absolute local path.
String LocalPathOfFileUrl(const std::string& url)
{
    std::string rest = url.substr(7);
    // The cut comes before decoding, so an encoded %23 stays in the path as a # character.
    const size_t cut = rest.find_first_of("?#");
    if (cut != std::string::npos)
        rest.resize(cut);
    // Erasing nine characters leaves the slash: localhost/a.html becomes /a.html.
    if (rest.rfind("localhost/", 0) == 0)
        rest.erase(0, 9);
    if (rest.empty() || rest.front() != '/')
        return String();
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // For example, %20 gives 2 * 16 + 0 = 32, a space; a % without two hex digits after it is
        // kept as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
            const char decoded = char(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            // A 0 byte would end the path early wherever it is read as a C string, so the whole
            // URL is refused.
            if (decoded == '\0')
                return String();
            path += decoded;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return FromStd(path);
}

bool HasControlCharacters(const std::string& text)
{
    // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative, fall
    // below 0x20 and get UTF-8 names refused.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

// The text the desktop's opener gets for the target, or nothing when the target is refused.
checked_value<std::string> OpenableForm(const String& target)
{
    const std::string text = ToStd(target);
    if (text.empty() || HasControlCharacters(text))
        return {};
    const String lower = target.ToLower();
    if (lower.StartsWith(String("http://")) || lower.StartsWith(String("https://"))) {
        if (text.size() == (lower.StartsWith(String("http://")) ? 7u : 8u))
            return {};
        return text;
    }
    if (target.StartsWith(String("file://"))) {
        if (!IsOpenableDocument(LocalPathOfFileUrl(text)))
            return {};
        // The URL goes on with its query and anchor; only the check used the bare path.
        return text;
    }
    // A plain path: absolute, so the opener never reads it as an option.
    const String path = Path::Normalize(target);
    if (!IsOpenableDocument(path))
        return {};
    return ToStd(path);
}

} // namespace

bool CanShellOpen(const String& target)
{
    return bool(OpenableForm(target));
}

bool ShellOpen(const String& target)
{
    const checked_value<std::string> form = OpenableForm(target);
    return form && Platform::Os::OpenWithDesktop(*form);
}

bool OpenDocument(const String& path, checked_value<uint32_t> contextId, unsigned count, const HelpContext* table)
{
    const String native = Path::ToNative(path);
    const String lower = native.ToLower();
    if (lower.EndsWith(String(".html")) || lower.EndsWith(String(".htm"))) {
        String suffix;
        if (contextId && table) {
            // The first entry with the id decides; without a match, or with a null or empty
            // suffix, the document opens without an anchor.
            for (unsigned i = 0; i < count; ++i) {
                if (table[i].id == *contextId) {
                    if (table[i].suffix && *table[i].suffix)
                        suffix = String(table[i].suffix);
                    break;
                }
            }
        }
        // The anchor joins the URL and not the path, which would escape its "#".
        String url = Path::ToFileUrl(Path::Normalize(native));
        if (url.IsEmpty())
            return false;
        url = (url + suffix).Replace(String(" "), String("%20"));
        return ShellOpen(url);
    }
    if (lower.EndsWith(String(".pdf")))
        return ShellOpen(Path::ToNative(Path::Normalize(native)));
    return false;
}

} // namespace Util
