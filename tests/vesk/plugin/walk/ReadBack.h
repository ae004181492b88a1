#pragma once

// Which captions a text read by an OCR engine shows. A caption is read when each of its words is
// one of the text's words, each word of the text standing for one caption word only (a caption
// shown twice needs two). Case, punctuation and the shapes an OCR engine confuses (O and 0; l, I,
// i, | and 1) are forgiven; a word of four letters or more may also sit inside a longer word (ink
// beside a caption reads as letters), once no exact word is left for it.

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace ReadBack {

inline std::string Normalised(const std::string& word)
{
    std::string out;
    for (char c : word) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '|')
            continue;
        const char lower = static_cast<char>(std::tolower(u));
        out.push_back(lower == '0' ? 'o' : (lower == 'i' || lower == '1' || lower == '|') ? 'l' : lower);
    }
    return out;
}

inline std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        std::string n = Normalised(word);
        if (!n.empty())
            words.push_back(std::move(n));
    }
    return words;
}

// The captions (in their order) that the text does not show.
inline std::vector<std::string> Unread(const std::vector<std::string>& captions, const std::string& text)
{
    std::vector<std::string> read = Words(text);
    std::vector<bool> used(read.size(), false);
    struct Wanted {
        size_t caption;
        std::string word;
        bool found = false;
    };
    std::vector<Wanted> wanted;
    for (size_t i = 0; i < captions.size(); ++i)
        for (std::string& word : Words(captions[i]))
            wanted.push_back({i, std::move(word)});
    for (bool inside : {false, true}) {
        for (Wanted& w : wanted) {
            if (w.found || (inside && w.word.size() < 4))
                continue;
            for (size_t r = 0; r < read.size() && !w.found; ++r) {
                if (used[r] || !(inside ? read[r].find(w.word) != std::string::npos : read[r] == w.word))
                    continue;
                used[r] = true;
                w.found = true;
            }
        }
    }
    std::vector<bool> missing(captions.size(), false);
    for (const Wanted& w : wanted)
        missing[w.caption] = missing[w.caption] || !w.found;
    std::vector<std::string> unread;
    for (size_t i = 0; i < captions.size(); ++i)
        if (missing[i] || Words(captions[i]).empty())
            unread.push_back(captions[i]);
    return unread;
}

} // namespace ReadBack
