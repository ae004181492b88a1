/*
 * Reduces the fields that decide how a font is rasterised to one 16-bit checksum, fed in a fixed
 * field order and returned in the upper half of the key.
 */
#include "ui/core/FontDescription.h"

#include "kvbase/util/Crc16.h"
#include "kvbase/util/io/Path.h"

#include <bit>

namespace UI {

namespace {

void AddInt(uint16_t& crc, uint32_t value)
{
    // Low byte first: 0x01020304 goes in as 04, 03, 02, 01, whatever the machine's byte order.
    for (int shift = 0; shift < 32; shift += 8)
        Util::Crc16::UpdateByte(crc, static_cast<uint8_t>(value >> shift));
}

void AddText(uint16_t& crc, const String& text)
{
    if (!text.IsEmpty())
        Util::Crc16::Update(crc, text.Data(), text.Length());
}

} // namespace

uint32_t FontDescription::GetKey() const
{
    uint16_t crc = 0;
    if (!filePath.IsEmpty())
        AddText(crc, Util::Path::ToNative(filePath));
    // An absent index is fed as 0xFFFFFFFF, so it is different input from an explicit face 0.
    AddInt(crc, faceIndex ? static_cast<uint32_t>(*faceIndex) : 0xFFFFFFFFu);
    AddText(crc, faceName);
    AddInt(crc, std::bit_cast<uint32_t>(size));
    AddInt(crc, static_cast<uint32_t>(systemRenderer));
    AddInt(crc, static_cast<uint32_t>(antiAlias));
    AddInt(crc, static_cast<uint32_t>(hinting));
    for (bool flag : {forceAutoHinter, bold, italic, underline})
        Util::Crc16::UpdateByte(crc, flag ? 1 : 0);
    return static_cast<uint32_t>(crc) << 16;
}

} // namespace UI
