#pragma once

#include "kvbase/util/text/String.h"

#include <functional>

namespace UI {

enum class ElisionPlace { kEnd, kMiddle, kStart };

// Shortens a text to at most maxWidth pixels by the given measure, cutting whole UTF-8
// characters only and marking the cut with the ellipsis. A text narrower than maxWidth comes
// back unchanged (one exactly maxWidth wide is elided); when even the ellipsis is wider the
// answer is the empty text. In the middle the tail never keeps more characters than the head.
String ElideWithEllipsis(const String& text, int maxWidth, ElisionPlace place, const String& ellipsis,
                         const std::function<int(const String&)>& measure);

// A byte that continues a UTF-8 character and so never starts one.
inline bool IsUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

} // namespace UI
