#include "crashreporter/CrashReply.h"

#include <string_view>

namespace Crash {

String ReadCrashId(const std::vector<uint8_t>& reply)
{
    // The reply is text up to its first zero byte.
    std::string_view text(reinterpret_cast<const char*>(reply.data()), reply.size());
    text = text.substr(0, text.find('\0'));
    const size_t start = text.find("CrashID=");
    if (start == std::string_view::npos)
        return String();
    const size_t end = text.find('\n', start + 8);
    if (end == std::string_view::npos)
        return String();
    std::string_view id = text.substr(start + 8, end - start - 8);
    if (!id.empty() && id.back() == '\r')
        id.remove_suffix(1);
    if (id.empty() || id.size() > kMaxCrashIdBytes)
        return String();
    for (const char c : id)
        if (c < 0x20 || c > 0x7E)
            return String();
    return String(std::string(id).c_str());
}

} // namespace Crash
