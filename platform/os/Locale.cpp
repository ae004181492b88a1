#include "platform/os/Locale.h"

#include <langinfo.h>
#include <locale.h>

namespace Platform::Os {

namespace {

char FirstSingleByte(const char* text)
{
    // A multi-byte separator cannot stand in one byte of UTF-8 text.
    if (text == nullptr || text[0] == 0 || static_cast<unsigned char>(text[0]) >= 0x80)
        return '.';
    return text[0];
}

} // namespace

char UserDecimalSeparator()
{
    // A locale object of our own, so the process's global locale stays "C".
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return '.';
    const char separator = FirstSingleByte(nl_langinfo_l(RADIXCHAR, locale));
    freelocale(locale);
    return separator;
}

char CurrentDecimalPoint()
{
    return FirstSingleByte(nl_langinfo(RADIXCHAR));
}

} // namespace Platform::Os
