/*
 * Splits dropped text into lines and turns each acceptable URI into a path. ParseUriList walks the
 * list and hands each line that is neither blank nor a comment to FilePath, which checks scheme
 * and host before decoding. A line FilePath refuses is skipped, while breaking a limit on the
 * whole list discards everything.
 */
#include "platform/window/UriList.h"

#include <optional>

namespace Platform::Window {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only text is folded, and only in ASCII, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i])
            return false;
    }
    return true;
}

std::optional<std::string> FilePath(std::string_view uri)
{
    if (!StartsWithNoCase(uri, "file:"))
        return std::nullopt;
    uri.remove_prefix(5);
    if (uri.substr(0, 2) == "//") {
        uri.remove_prefix(2);
        const size_t slash = uri.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        // Another machine's file is not ours to open.
        const std::string_view host = uri.substr(0, slash);
        // The length check makes the prefix test an exact match, so "localhost2" is refused.
        if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost")))
            return std::nullopt;
        uri.remove_prefix(slash);
    }
    if (uri.empty() || uri[0] != '/')
        return std::nullopt;
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        char c = uri[i];
        if (c == '%') {
            if (i + 2 >= uri.size())
                return std::nullopt;
            const int high = HexDigit(uri[i + 1]), low = HexDigit(uri[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // "%2F" gives 2 * 16 + 15 = 47, a '/'. A decoded '?' or '#' stays in the path, since
            // only a literal one reaches the branch below.
            c = static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '?' || c == '#') {
            break;
        }
        // Tested after decoding, so "%00" cannot cut the path short for callers using C strings.
        if (c == '\0' || path.size() == kMaximumDroppedPathBytes)
            return std::nullopt;
        path.push_back(c);
    }
    return path;
}

} // namespace

std::vector<std::string> ParseUriList(std::string_view list)
{
    if (list.size() > kMaximumDropDataBytes)
        return {};
    std::vector<std::string> paths;
    while (!list.empty()) {
        const size_t end = list.find_first_of("\r\n");
        std::string_view line = list.substr(0, end);
        // CR LF is consumed as two ends; the empty line between them is skipped below.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        if (std::optional<std::string> path = FilePath(line)) {
            if (paths.size() == kMaximumDroppedPaths)
                return {};
            paths.push_back(std::move(*path));
        }
    }
    return paths;
}

} // namespace Platform::Window
