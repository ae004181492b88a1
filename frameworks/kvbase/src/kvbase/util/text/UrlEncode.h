#pragma once

#include "kvbase/util/text/String.h"

namespace Util {

// Form-style URL encoding: ASCII letters and digits stay, white space becomes
// "+", every other byte "%" and two lower-case hex digits ('a b/é' gives
// 'a+b%2f%c3%a9'). Stateless; any thread; not real-time safe.
String UrlEncode(const String& text);

} // namespace Util
