#include "ui/core/TextElision.h"

#include <string>

namespace UI {

namespace {

// Removes the last whole character (its continuation bytes, then its lead byte).
void PopCharacter(std::string& text)
{
    while (!text.empty() && IsUtf8Continuation(text.back()))
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}

String ToString(const std::string& bytes)
{
    return String(bytes.c_str(), static_cast<unsigned>(bytes.size()));
}

// The start of the character that ends just before end, never below floor.
size_t PreviousStart(const char* bytes, size_t end, size_t floor)
{
    size_t begin = end - 1;
    while (begin > floor && IsUtf8Continuation(bytes[begin]))
        --begin;
    return begin;
}

// The head never grows: each character counted from the front moves one whole character from
// the end into the tail, until the ellipsis and the tail no longer fit.
String ElideStart(const String& text, int maxWidth, const std::string& ellipsis,
                  const std::function<int(const String&)>& measure)
{
    const char* bytes = text.CStr();
    const size_t length = text.Length();
    size_t tailStart = length;
    for (size_t at = 0; at < length && tailStart > 0; ++at) {
        if (IsUtf8Continuation(bytes[at]))
            continue;
        const size_t begin = PreviousStart(bytes, tailStart, 0);
        const std::string trial = ellipsis + std::string(bytes + begin, length - begin);
        if (maxWidth < measure(ToString(trial)))
            break;
        tailStart = begin;
    }
    return ToString(ellipsis + std::string(bytes + tailStart, length - tailStart));
}

} // namespace

String ElideWithEllipsis(const String& text, int maxWidth, ElisionPlace place, const String& ellipsisText,
                         const std::function<int(const String&)>& measure)
{
    if (measure(text) < maxWidth)
        return text;
    if (maxWidth < measure(ellipsisText))
        return String();
    const std::string ellipsis(ellipsisText.CStr(), ellipsisText.Length());
    if (place == ElisionPlace::kStart)
        return ElideStart(text, maxWidth, ellipsis, measure);
    const bool middle = place == ElisionPlace::kMiddle;
    const char* bytes = text.CStr();
    const size_t length = text.Length();
    std::string head;
    std::string tail;
    size_t tailStart = length; // the tail is bytes [tailStart, length)
    int counted = 0;
    int tailCharacters = 0;
    auto widthOf = [&] { return measure(ToString(head + ellipsis + tail)); };
    // The walk ends where the tail begins: no character lands in both.
    for (size_t at = 0; at < tailStart; ++at) {
        if (!IsUtf8Continuation(bytes[at])) {
            ++counted;
            if (maxWidth < widthOf()) {
                if (middle && !tail.empty()) {
                    size_t first = 1;
                    while (first < tail.size() && IsUtf8Continuation(tail[first]))
                        ++first;
                    tail.erase(0, first);
                    tailStart += first;
                    --tailCharacters;
                    if (widthOf() <= maxWidth)
                        break;
                }
                PopCharacter(head);
                break;
            }
        }
        head.push_back(bytes[at]);
        // The tail never takes a byte of a character the head holds or has begun.
        size_t headEnd = at + 1;
        while (headEnd < length && IsUtf8Continuation(bytes[headEnd]))
            ++headEnd;
        while (middle && tailCharacters < counted && tailStart > headEnd) {
            const size_t begin = PreviousStart(bytes, tailStart, headEnd);
            tail.insert(0, bytes + begin, tailStart - begin);
            tailStart = begin;
            ++tailCharacters;
        }
    }
    // Each step measured the text before its character, so the result itself may not fit yet.
    while (maxWidth < widthOf() && !(head.empty() && tail.empty())) {
        if (!head.empty()) {
            PopCharacter(head);
            continue;
        }
        size_t first = 1;
        while (first < tail.size() && IsUtf8Continuation(tail[first]))
            ++first;
        tail.erase(0, first);
    }
    return ToString(head + ellipsis + tail);
}

} // namespace UI
