#pragma once

#include "plugincore/PluginRecords.h"

#include "kvbase/util/text/String.h"

#include <cstddef>
#include <cstdint>

// What the host hands over when it creates an instance: an options text ("|"-separated entries,
// normally NUL-terminated) and the host format code.
struct PluginCreationRecord {
    static constexpr size_t kOptionsBytes = 1024;
    char options[kOptionsBytes];
    int32_t hostFormatCode;
};
static_assert(sizeof(PluginCreationRecord) == 1028, "the host's record is 1028 bytes");

// The user-interface language the host's options ask for.
struct PluginLanguageChoice {
    uint32_t index = 0; // Language::GetLanguageIndex
    bool set = false;
};

// The options text up to its first NUL, and never past its 1024 bytes.
String GetOptionsText(const PluginCreationRecord& record);

// The first options entry beginning with "Lang:" (any ASCII case) decides; a code the program
// does not know leaves the choice unset, and later entries are not read. Any thread.
PluginLanguageChoice ChoosePluginLanguage(const PluginCreationRecord& record);
// The same for the record as the entry point receives it.
PluginLanguageChoice ChoosePluginLanguage(const KvHostRecord& record);

// The language code used when nothing else decides: "en".
String GetDefaultLanguageCode();
