#pragma once

#include <cstddef>
#include <string_view>

namespace TestSupport {

// Reads a text from its front, for tests that check the form of a text (a label, a file name) step
// by step. Plain matching rather than std::regex: GCC 12 warns inside <regex> at -O1 (the ASan tree).
class TextForm {
public:
    explicit TextForm(std::string_view text) : rest_(text) {}

    // Takes text when the rest starts with it.
    bool Take(std::string_view text)
    {
        if (rest_.substr(0, text.size()) != text)
            return false;
        rest_.remove_prefix(text.size());
        return true;
    }

    // Takes the longest run of characters that in accepts; its length.
    template <typename In> std::size_t TakeRun(In in)
    {
        std::size_t length = 0;
        while (length < rest_.size() && in(rest_[length]))
            ++length;
        rest_.remove_prefix(length);
        return length;
    }

    std::size_t TakeDigits() { return TakeRun(IsDigit); }

    std::string_view Rest() const { return rest_; }
    bool AtEnd() const { return rest_.empty(); }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsUpperHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }
    static bool IsHexDigit(char c) { return IsUpperHexDigit(c) || (c >= 'a' && c <= 'f'); }

private:
    std::string_view rest_;
};

} // namespace TestSupport
