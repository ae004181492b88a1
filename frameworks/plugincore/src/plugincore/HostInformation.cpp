/*
 * Flattens a plugin definition into a byte record with fixed offsets, numbers being stored in the
 * machine's own byte order. WriteHostInformation takes each value from the definition and passes
 * it to a small writer for words, flags or text. Text goes through CopyTextField, which bounds and
 * terminates it and also serves the parameter records. The offsets are the record's format, so
 * moving one changes what its readers see.
 */
#include "plugincore/HostInformation.h"

#include "plugincore/PluginDefinition.h"

#include <cstring>

void CopyTextField(char* field, size_t size, const String& text)
{
    // Without this exit, size - 1 would wrap to a huge length.
    if (size == 0)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.CStr());
    size_t length = std::min<size_t>(text.Length(), size - 1);
    if (length < text.Length()) {
        // Back up to the lead byte of a character the cut would split.
        size_t lead = length;
        // Reading bytes[length] is in bounds because the text is longer than the cut. For "abé"
        // (four bytes) in a field of 4, the cut falls at 3 on the second byte of é, so lead steps
        // back to 2 and "ab" remains.
        while (lead > 0 && (bytes[lead] & 0xC0) == 0x80)
            --lead;
        length = lead;
    }
    std::memcpy(field, bytes, length);
    field[length] = '\0';
}

namespace {

void PutWord(uint8_t* info, size_t offset, uint32_t value)
{
    // memcpy lets the value go to any offset without alignment demands on the record.
    std::memcpy(info + offset, &value, 4);
}
void PutInt(uint8_t* info, size_t offset, int32_t value)
{
    std::memcpy(info + offset, &value, 4);
}
// A flag takes a full four-byte word holding 0 or 1.
void PutFlag(uint8_t* info, size_t offset, bool value)
{
    PutWord(info, offset, value ? 1 : 0);
}
void PutText(uint8_t* info, size_t offset, size_t size, const String& text)
{
    CopyTextField(reinterpret_cast<char*>(info + offset), size, text);
}

} // namespace

// info must have room for the whole record: the last text starts at 6632 and its 1024 bytes end at
// 7656.
void WriteHostInformation(const PluginDefinition& d, uint8_t* info)
{
    PutText(info, 0, 64, d.GetManufacturerName());
    PutText(info, 64, 256, d.GetCompanyName());
    PutText(info, 320, 256, d.GetBundleIdPrefix());
    PutText(info, 576, 64, d.GetShortName());
    PutText(info, 640, 64, d.GetProductName());
    PutText(info, 704, 256, d.GetFullName());
    PutText(info, 960, 64, d.GetVersionString());
    PutInt(info, 1024, d.GetVersionNumber());
    PutInt(info, 1028, d.GetBuildNumber());
    PutInt(info, 1032, d.GetPluginId());
    PutInt(info, 1036, d.GetHostValue1());
    PutFlag(info, 1040, d.GetHostFlag1());
    PutFlag(info, 1044, d.GetHostFlag2());
    PutFlag(info, 1048, d.GetHostFlag3());
    PutFlag(info, 1052, d.GetHostFlag4());
    PutInt(info, 1056, d.GetHostValue2());
    // Offsets do not follow the getters' numbering: value 4 sits before value 3, and the later
    // flags are also out of numeric order.
    PutInt(info, 1060, d.GetHostValue4());
    PutInt(info, 1064, d.GetHostValue3());
    const bool flags5to13[] = {d.GetHostFlag5(),  d.GetHostFlag6(),  d.GetHostFlag7(),
                               d.GetHostFlag8(),  d.GetHostFlag9(),  d.GetHostFlag10(),
                               d.GetHostFlag11(), d.GetHostFlag12(), d.GetHostFlag13()};
    // Nine words from 1068 to 1100, so the next flag belongs at 1104.
    for (size_t i = 0; i < std::size(flags5to13); ++i)
        PutFlag(info, 1068 + 4 * i, flags5to13[i]);
    PutFlag(info, 1104, d.GetHostFlag14());
    PutFlag(info, 1108, d.GetHostFlag15());
    PutWord(info, 1112, 0);
    PutInt(info, 1116, d.GetEditorWidth());
    PutInt(info, 1120, d.GetEditorHeight());
    PutText(info, 1124, 1024, d.GetHelpFilePath());
    PutInt(info, 2148, d.GetHostValue6());
    PutText(info, 2152, 64, d.GetPluginName());
    // The name before ends at 2216, so bytes 2216 to 2267 are not written. A caller that needs
    // known contents there must set them beforehand.
    PutWord(info, 2268, d.GetPluginCode());
    PutInt(info, 2272, d.GetHostValue7());
    PutText(info, 2276, 1024, d.GetManufacturerAliases());
    PutWord(info, 3300, d.GetManufacturerCode());
    PutText(info, 3304, 1024, d.GetProductAliases());
    PutText(info, 4328, 1024, d.GetHostText2());
    // Another gap: bytes 5352 to 6375 keep what the caller had in them.
    PutWord(info, 6376, d.GetSecondaryPluginCode());
    PutInt(info, 6380, d.GetHostValue8());
    PutFlag(info, 6384, d.GetHostFlag19());
    PutFlag(info, 6388, d.GetHostFlag24());
    PutFlag(info, 6392, d.GetHostFlag18());
    PutFlag(info, 6396, d.GetHostFlag20());
    PutFlag(info, 6400, d.GetHostFlag21());
    PutFlag(info, 6404, d.GetHostFlag17());
    PutFlag(info, 6408, d.GetHostFlag22());
    PutFlag(info, 6412, d.GetHostFlag23());
    PutText(info, 6416, 64, d.GetHostText3());
    PutText(info, 6480, 64, d.GetHostText4());
    PutWord(info, 6544, d.GetAudioUnitType());
    PutWord(info, 6548, d.GetAudioUnitManufacturer());
    PutWord(info, 6552, d.GetAudioUnitSubtype());
    PutText(info, 6556, 64, d.GetAudioUnitName());
    PutInt(info, 6620, d.GetHostValue9());
    PutInt(info, 6624, d.GetHostValue10());
    PutInt(info, 6628, d.GetHostValue11());
    PutText(info, 6632, 1024, d.GetDebugMapPath());
}
