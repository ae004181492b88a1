#include "kvbase/util/Uuid.h"

#include "platform/os/Uuid.h"

#include <string>

namespace Util {

Uuid CreateUuid()
{
    return Platform::Os::CreateSequentialUuid();
}

String UuidToString(const Uuid& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return String(text.c_str(), unsigned(text.size()));
}

} // namespace Util
