#pragma once

#include "kvbase/util/text/String.h"

namespace UI {

// Reports an opened dialog to the test-automation bridge for as long as it lives: its caption
// and text when it opens, "DLOG Dismissed" with the text (the caption when the text is empty)
// when it closes. UI thread only.
class MessageBoxScope {
public:
    MessageBoxScope(const String& caption, const String& text);
    MessageBoxScope(const MessageBoxScope&) = delete;
    MessageBoxScope& operator=(const MessageBoxScope&) = delete;
    ~MessageBoxScope();

private:
    String caption_;
    String text_;
};

} // namespace UI
