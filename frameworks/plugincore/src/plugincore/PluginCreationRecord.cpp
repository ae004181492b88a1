/*
 * Reads the interface language the host asks for out of the options text in its creation record.
 * Both record types pass through OptionsText into ChooseFromOptions, so one rule serves them both,
 * and no state is kept between calls.
 */
#include "plugincore/PluginCreationRecord.h"

#include "kvbase/util/text/Translation.h"

#include <vector>

namespace {

constexpr const char* kLanguagePrefix = "Lang:";
constexpr unsigned kLanguagePrefixLength = 5;
constexpr uint32_t kKnownLanguages = 7;

static_assert(sizeof(KvHostRecord) == sizeof(PluginCreationRecord), "one record, two spellings");

// The host's text may lack its NUL: never read past the field.
String OptionsText(const char* options)
{
    return String(options, static_cast<unsigned>(PluginCreationRecord::kOptionsBytes));
}

PluginLanguageChoice ChooseFromOptions(const String& options)
{
    PluginLanguageChoice choice;
    if (options.IsEmpty())
        return choice;
    std::vector<String> entries;
    options.Split('|', entries);
    for (const String& entry : entries) {
        if (!entry.StartsWith(kLanguagePrefix, false))
            continue;
        // Mid drops the five prefix characters, so "Lang:en" looks up "en". Indices 0 to 6 are
        // accepted; a larger one leaves the choice at its defaults, and the loop still ends here.
        const uint32_t index = Language::GetLanguageIndex(entry.Mid(kLanguagePrefixLength));
        if (index < kKnownLanguages) {
            choice.index = index;
            choice.set = true;
        }
        break;
    }
    return choice;
}

} // namespace

String GetOptionsText(const PluginCreationRecord& record)
{
    return OptionsText(record.options);
}

PluginLanguageChoice ChoosePluginLanguage(const PluginCreationRecord& record)
{
    return ChooseFromOptions(GetOptionsText(record));
}

PluginLanguageChoice ChoosePluginLanguage(const KvHostRecord& record)
{
    return ChooseFromOptions(OptionsText(record.options));
}

String GetDefaultLanguageCode()
{
    return String("en");
}
