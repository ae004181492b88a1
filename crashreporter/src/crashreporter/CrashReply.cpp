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
    // A server that ends its lines with a carriage return too does not put it in the id.
    if (!id.empty() && id.back() == '\r')
        id.remove_suffix(1);
    return String(std::string(id).c_str());
}

} // namespace Crash
