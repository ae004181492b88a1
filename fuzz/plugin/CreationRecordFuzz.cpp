// The host's creation record: any bytes choose a known language or none, and nothing past the
// options field is read (the format code never takes part in the options).
#include "plugincore/PluginCreationRecord.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PluginCreationRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);

    const PluginLanguageChoice choice = ChoosePluginLanguage(record);
    FUZZ_CHECK(choice.set ? choice.index < 7 : choice.index == 0);
    FUZZ_CHECK(GetOptionsText(record).Length() <= PluginCreationRecord::kOptionsBytes);

    // Another format code must not change what the options say.
    record.hostFormatCode = ~record.hostFormatCode;
    const PluginLanguageChoice again = ChoosePluginLanguage(record);
    FUZZ_CHECK(again.set == choice.set && again.index == choice.index);
    return 0;
}
