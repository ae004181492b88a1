#include "plugincore/PluginCreationRecord.h"

#include "kvbase/util/text/Translation.h"

#include <vector>

namespace {

constexpr const char* kLanguagePrefix = "Lang:";
constexpr unsigned kLanguagePrefixLength = 5;
constexpr uint32_t kKnownLanguages = 7;

} // namespace

String GetOptionsText(const PluginCreationRecord& record)
{
    // The host's text may lack its NUL: never read past the field.
    return String(record.options, static_cast<unsigned>(PluginCreationRecord::kOptionsBytes));
}

PluginLanguageChoice ChoosePluginLanguage(const PluginCreationRecord& record)
{
    PluginLanguageChoice choice;
    const String options = GetOptionsText(record);
    if (options.IsEmpty())
        return choice;
    std::vector<String> entries;
    options.Split('|', entries);
    for (const String& entry : entries) {
        if (!entry.StartsWith(kLanguagePrefix, false))
            continue;
        const uint32_t index = Language::GetLanguageIndex(entry.Mid(kLanguagePrefixLength));
        if (index < kKnownLanguages) {
            choice.index = index;
            choice.set = true;
        }
        break;
    }
    return choice;
}

String GetDefaultLanguageCode() { return String("en"); }

