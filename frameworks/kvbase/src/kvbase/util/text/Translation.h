#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Language {

// Index of a language code ("en" 0, "ja" 1, "de" 2, "fr" 3, "it" 4, "es" 5, "ko" 6); 7 for any
// other code. The code is compared in ASCII lower case. Any thread.
uint32_t GetLanguageIndex(const String& code);

// Code of a language index; "en" for an index without a code. Any thread.
String GetLanguageCode(uint32_t index);

// The current language and the table of translations that user-visible texts pass through.
// Filled once, then read on the UI thread; not protected against a concurrent fill.
class Translator {
public:
    Translator() = default;
    explicit Translator(uint32_t language) : language_(language) {}

    uint32_t GetLanguage() const { return language_; }
    void SetLanguage(uint32_t language) { language_ = language; }

    // Stores the translations of a key, in language-index order, replacing any earlier ones.
    // Keys write line breaks as backslash-n and may end in "|" and a context; "%1" in a key
    // stands for the first number of the text.
    void AddTranslations(const String& key, std::vector<String> translations);

    // The translation of text (in its context, when not empty) into the current language,
    // or the text itself when the table has none.
    String Translate(const String& text, const String& context = String()) const;

private:
    uint32_t language_ = 0;
    std::map<String, std::vector<String>> table_;
};

} // namespace Language
