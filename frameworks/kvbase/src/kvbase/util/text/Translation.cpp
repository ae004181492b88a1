#include "kvbase/util/text/Translation.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace Language {

namespace {

const char* const kLanguageCodes[] = {"en", "ja", "de", "fr", "it", "es", "ko"};
constexpr uint32_t kLanguageCount = std::size(kLanguageCodes);

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string ToStd(const String& text)
{
    return text.Data() ? std::string(text.Data(), text.Length()) : std::string();
}

String FromStd(const std::string& text)
{
    return String(text.c_str(), static_cast<unsigned>(text.size()));
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

uint32_t GetLanguageIndex(const String& code)
{
    std::string lower = ToStd(code);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    for (uint32_t i = 0; i < kLanguageCount; ++i) {
        if (lower == kLanguageCodes[i])
            return i;
    }
    return kLanguageCount;
}

String GetLanguageCode(uint32_t index)
{
    return String(index < kLanguageCount ? kLanguageCodes[index] : kLanguageCodes[0]);
}

void Translator::AddTranslations(const String& key, std::vector<String> translations)
{
    table_[key] = std::move(translations);
}

String Translator::Translate(const String& text, const String& context) const
{
    if (table_.empty())
        return text;

    std::string key = ToStd(text);
    ReplaceAll(key, "\n", "\\n");
    if (!context.IsEmpty()) {
        key += '|';
        key += ToStd(context);
    }

    auto found = table_.find(FromStd(key));
    std::string digits;
    if (found == table_.end()) {
        const size_t first = std::find_if(key.begin(), key.end(), IsDigit) - key.begin();
        if (first != key.size()) {
            size_t last = first;
            while (last != key.size() && IsDigit(key[last]))
                ++last;
            digits = key.substr(first, last - first);
            key.replace(first, last - first, "%1");
            found = table_.find(FromStd(key));
        }
    }
    if (found == table_.end() || language_ >= found->second.size())
        return text;

    std::string translation = ToStd(found->second[language_]);
    if (!digits.empty())
        ReplaceAll(translation, "%1", digits);
    ReplaceAll(translation, "\\n", "\n");
    return FromStd(translation);
}

} // namespace Language
