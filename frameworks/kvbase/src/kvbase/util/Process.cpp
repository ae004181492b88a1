#include "kvbase/util/Process.h"

#include "kvbase/util/io/Path.h"
#include "platform/os/Process.h"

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

} // namespace

std::vector<String> SplitCommandLine(const String& commandLine)
{
    const std::string text = ToStd(commandLine);
    std::vector<String> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\\') {
            size_t slashes = 0;
            while (i < text.size() && text[i] == '\\') {
                ++slashes;
                ++i;
            }
            inArgument = true;
            if (i < text.size() && text[i] == '"') {
                // 2n backslashes before a quote give n and the quote still counts;
                // 2n + 1 give n and a literal quote.
                current.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(slashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            inArgument = true;
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument)
                arguments.push_back(FromStd(current));
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        current += c;
        inArgument = true;
        ++i;
    }
    if (inArgument)
        arguments.push_back(FromStd(current));
    return arguments;
}

bool LaunchProcess(const String& program, bool wait, const String& commandLine)
{
    const String path = Path::Normalize(program);
    if (path.IsEmpty())
        return false;
    std::vector<String> split = SplitCommandLine(commandLine);
    std::vector<std::string> arguments;
    arguments.reserve(split.size() + 1);
    arguments.push_back(ToStd(path));
    size_t first = 0;
    if (!split.empty() && (split[0] == program || Path::Normalize(split[0]) == path))
        first = 1;
    for (size_t i = first; i < split.size(); ++i)
        arguments.push_back(ToStd(split[i]));
    return Platform::Os::SpawnProcess(ToStd(path), arguments, wait);
}

} // namespace Util
